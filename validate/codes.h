// The stable names of the diagnostic codes and what --explain says of them.
#pragma once

#include <cstddef>
#include <span>

#include "validate/diagnostic.h"

struct CodeInfo {
  Code code;
  const char *name;  // stable, kebab-case
  Severity severity;
  const char *meaning;  // what the diagnostic says
  const char *device;   // what add mode and the event system do with such a file
  const char *fix;      // how to fix it
};

// Every code, in the order of the Code enumeration.
std::span<const CodeInfo> all_codes();

const CodeInfo &code_info(Code code);

// The code named |name|, or NULL.
const CodeInfo *find_code(const char *name);

const char *severity_name(Severity severity);
