// Checks one declaration file as add mode reads it.
#pragma once

#include <string>

#include "validate/diagnostic.h"
#include "validate/severity.h"

// The diagnostics of the file at |path|, shown as |shown|, read from |text|
// when given (a file's bytes held in memory, such as an editor's) and from
// the file otherwise: the reader's errors (the first of them the one add mode
// logs) and the warnings of the Items the reader read to their end, with the
// file's suppressions, not yet settled.
FileDiagnostics check_file(const std::string &path, const std::string &shown,
                           const std::string *text = nullptr);

// Settles the diagnostics of |file| once all of them are there: what its
// suppressions silence goes and what they do not silence is reported, each
// gets its level in this run from |policy| and those set off go, and they
// come in the order of their positions.
void settle(FileDiagnostics *file, const SeverityPolicy &policy);
