// An editor's text as the bytes of the file it would be: the editor holds it
// as Unicode without a byte order mark, the file is written in the encoding
// its XML declaration names.
#pragma once

#include <string>
#include <string_view>

#include "xml/text_positions.h"

struct CheckedText {
  std::string bytes;
  // The encoding the bytes are in; empty for UTF-8, the text as it is.
  std::string encoding;
  // The first character that the encoding cannot write, which the bytes
  // hold as '?'; line 0 when there is none.
  XmlPosition unwritable;
};

// |text| with each byte that is not part of valid UTF-8 as U+FFFD. Text
// that JSON brings is valid; a NUL or a lone surrogate escaped in it may not
// be.
std::string valid_utf8(std::string text);

// Whether the file at |path| starts with a UTF-8 byte order mark.
bool file_starts_with_utf8_mark(const std::string &path);

// The bytes of the UTF-8 text |text|: written in the encoding its XML
// declaration names (each character that encoding cannot write as '?', so
// that every other keeps its place), after a UTF-8 byte order mark when
// |utf8_mark| (the file on disk starts with one). An encoding the system
// cannot write leaves the text as it is, for the loader to refuse as it
// refuses the file.
CheckedText checked_text(std::string_view text, bool utf8_mark);
