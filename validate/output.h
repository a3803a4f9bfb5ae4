// Writes diagnostics as text lines or as one JSON array.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "validate/diagnostic.h"

// "PATH:LINE:COLUMN: SEVERITY: MESSAGE" per diagnostic; bytes as they are.
void write_text(const FileDiagnostics &file, FILE *out);

// |text| as a JSON string; a byte that is not part of valid UTF-8 becomes
// U+FFFD, the replacement character.
std::string json_string(const std::string &text);

// One JSON array of every diagnostic of |files|, one object per line.
void write_json(const std::vector<FileDiagnostics> &files, FILE *out);
