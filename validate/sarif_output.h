// SARIF 2.1.0, the format code-scanning services and editors read: one run,
// the codes as its rules, one result per diagnostic.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "validate/output.h"
#include "validate/severity.h"

std::unique_ptr<DiagnosticWriter> make_sarif_writer(FILE *out, const SeverityPolicy &policy);

// |path| as a URI reference: a relative path stays relative (to the working
// directory), an absolute one becomes a file: URI; every byte but letters,
// digits, "-._~" and "/" is percent-encoded, so that any file name, UTF-8 or
// not, gives a valid URI.
std::string sarif_uri(const std::string &path);

// A code's name as a rule's friendly name: "number-octal" gives
// "NumberOctal".
std::string rule_name(const char *code);
