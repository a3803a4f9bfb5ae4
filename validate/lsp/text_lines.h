// Places in an editor's text: the validator's lines and columns (columns in
// characters), byte offsets, and the protocol's positions, whose character
// counts code units of the encoding the client and the server agreed on.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "xml/text_positions.h"

enum class PositionEncoding : std::uint8_t { kUtf16, kUtf8, kUtf32 };

// "utf-16", "utf-8" or "utf-32", as the protocol names them.
const char *position_encoding_name(PositionEncoding encoding);

// A position as the protocol gives it: 0-based line and character.
struct LspPosition {
  guint32 line = 0;
  guint32 character = 0;
  bool operator==(const LspPosition &) const = default;
};

// The lines of a UTF-8 text, which must outlive it. A line ends at LF, at CR
// and at CR LF once, as for the XML parser and for the protocol alike.
class TextLines {
 public:
  explicit TextLines(std::string_view text);

  std::string_view text() const { return text_; }

  // The byte offset of |position| (1-based line, column in characters),
  // held within its line and the text.
  gsize offset_of(XmlPosition position) const;
  // The position of the byte |offset|.
  XmlPosition position_of(gsize offset) const;

  LspPosition lsp_of(gsize offset, PositionEncoding encoding) const;
  // The byte offset of |position|; a character past the line's end is its end.
  gsize offset_of(LspPosition position, PositionEncoding encoding) const;

  // Where the line holding |offset| starts, and where its text ends (before
  // its line end).
  gsize line_start(gsize offset) const;
  gsize line_end(gsize offset) const;
  // Just past the line end of the line holding |offset|, or the text's end.
  gsize next_line_start(gsize offset) const;

 private:
  gsize content_end(std::size_t line) const;
  std::size_t line_of(gsize offset) const;

  std::string_view text_;
  std::vector<gsize> starts_;  // the byte offset each line starts at
};
