// Text from a file, made fit for a one-line message.
#pragma once

#include <string>

// |text| in double quotes, with quotes, backslashes and control characters
// escaped, and cut after |limit| bytes (at a character boundary) with "...".
std::string quoted(const char *text, std::size_t limit = 60);
