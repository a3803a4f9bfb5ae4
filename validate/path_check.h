// Checks a PATH of the command line: one declaration file, or an application
// directory read as add mode reads it.
#pragma once

#include <string>
#include <vector>

#include "validate/diagnostic.h"

// Appends the diagnostics of |path| to |out|, one entry per file checked, in
// listing order for a directory. Returns false, with the reason in |why|,
// when |path| does not exist or is a directory that cannot be listed.
bool check_path(const std::string &path, std::vector<FileDiagnostics> *out, std::string *why);
