// Plain text in Markdown, so that a client that renders it shows the text as
// it is.
#pragma once

#include <string>
#include <string_view>

// |text| with what CommonMark would read as markup escaped by a backslash:
// every '\\', '`', '*', '_', '<', '[', ']', '&', '~' and '|', and what would
// start a block at a line's start ('#', '>', '-', '+', '=', "1." and "1)").
// A line break within a paragraph stays a line break.
std::string markdown_text(std::string_view text);
