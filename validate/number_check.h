// How add mode will read the text of a value element, and whether that is
// what the text seems to say.
#pragma once

#include <optional>

#include "validate/diagnostic.h"

struct NumberFinding {
  Code code;
  std::string message;
};

// For the body of an Integer (|boolean| false) or a Boolean element: what is
// wrong with it, or nothing when it reads as written.
std::optional<NumberFinding> check_integer_text(const char *text, bool boolean);

// For the body of a Double element.
std::optional<NumberFinding> check_double_text(const char *text);
