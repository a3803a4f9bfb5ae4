// Text from a file, made fit for a one-line message.
#pragma once

#include <string>

// |text| in double quotes, with quotes, backslashes and control characters
// escaped, and cut after |limit| bytes (at a character boundary) with "...".
std::string quoted(const char *text, std::size_t limit = 60);

// Appends |c| to |out|, a line feed, tab or carriage return as \n, \t or \r
// and any other control character as \xHH, so that the text stays one line.
void append_on_one_line(std::string *out, char c);
