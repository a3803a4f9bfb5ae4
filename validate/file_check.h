// Checks one declaration file as add mode reads it.
#pragma once

#include <string>

#include "validate/diagnostic.h"

// The diagnostics of the file at |path|, shown as |shown|, in the order of
// their positions: the reader's errors (the first of them the one add mode
// logs) and the warnings of the Items the reader read to their end.
FileDiagnostics check_file(const std::string &path, const std::string &shown);

// Orders the diagnostics of |file| by position; equal positions keep their
// order.
void sort_by_position(FileDiagnostics *file);
