// Checks one declaration file as add mode reads it.
#pragma once

#include <string>

#include "validate/diagnostic.h"

// The diagnostics of the file at |path|, shown as |shown|, in the order of
// their positions: the reader's errors (the first of them the one add mode
// logs) and the warnings of the parts the reader read.
FileDiagnostics check_file(const std::string &path, const std::string &shown);
