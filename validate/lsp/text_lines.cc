/*
 * Converts between byte offsets, XML positions and protocol positions over one text. The
 * constructor records where each line starts; a conversion then finds its line and walks the
 * characters from there, so its cost grows with the length of the line. Places out of range are
 * held to the line or the text, not refused. The starts are computed once, so a changed text needs
 * a new TextLines.
 */
#include "validate/lsp/text_lines.h"

#include <algorithm>

namespace {

// The top two bits are 10 in a byte that continues a character: é is C3 A9, and only C3 counts.
bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length in bytes of the UTF-8 sequence that starts with |lead|.
gsize sequence_length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  // Covers ASCII and a stray continuation byte alike; a step of at least one keeps the walks below
  // moving.
  if (byte < 0xC0) return 1;
  if (byte < 0xE0) return 2;
  if (byte < 0xF0) return 3;
  return 4;
}

// Code units of |encoding| for the character whose UTF-8 sequence is
// |length| bytes long.
guint32 units_of(gsize length, PositionEncoding encoding) {
  switch (encoding) {
    case PositionEncoding::kUtf8: return static_cast<guint32>(length);
    case PositionEncoding::kUtf32: return 1;
    case PositionEncoding::kUtf16: break;
  }
  // Four-byte sequences are the characters outside the BMP, which UTF-16 writes as a surrogate
  // pair.
  return length == 4 ? 2 : 1;
}

}  // namespace

const char *position_encoding_name(PositionEncoding encoding) {
  switch (encoding) {
    case PositionEncoding::kUtf8: return "utf-8";
    case PositionEncoding::kUtf32: return "utf-32";
    case PositionEncoding::kUtf16: break;
  }
  return "utf-16";
}

TextLines::TextLines(std::string_view text) : text_(text) {
  // Even an empty text has one line, so line_of and offset_of can subtract one without wrapping.
  starts_.push_back(0);
  for (gsize i = 0; i < text.size(); ++i) {
    // Skips to the LF of a CR LF so that the pair adds one start: in "b\r\nx" that is 3.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
  }
}

gsize TextLines::content_end(std::size_t line) const {
  gsize end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  // LF goes first, then CR, so CR LF loses both. The comparison with the line's start keeps an
  // empty line from reaching into the one before.
  if (end > starts_[line] && text_[end - 1] == '\n') --end;
  if (end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::size_t TextLines::line_of(gsize offset) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

gsize TextLines::offset_of(XmlPosition position) const {
  if (position.line == 0) return 0;
  const std::size_t line = std::min<std::size_t>(position.line - 1, starts_.size() - 1);
  const gsize end = content_end(line);
  gsize at = starts_[line];
  for (guint32 column = 1; column < position.column && at < end; ++column) {
    at += std::min(sequence_length(text_[at]), end - at);
  }
  return at;
}

XmlPosition TextLines::position_of(gsize offset) const {
  offset = std::min<gsize>(offset, text_.size());
  const std::size_t line = line_of(offset);
  guint32 column = 1;
  // An offset inside a character gets the column after that character, since its first byte has
  // been counted.
  for (gsize i = starts_[line]; i < offset; ++i) {
    if (!continuation(text_[i])) ++column;
  }
  return {static_cast<guint32>(line + 1), column};
}

LspPosition TextLines::lsp_of(gsize offset, PositionEncoding encoding) const {
  offset = std::min<gsize>(offset, text_.size());
  const std::size_t line = line_of(offset);
  guint32 character = 0;
  for (gsize at = starts_[line]; at < offset;) {
    const gsize length = std::min(sequence_length(text_[at]), offset - at);
    character += units_of(length, encoding);
    at += length;
  }
  return {static_cast<guint32>(line), character};
}

gsize TextLines::offset_of(LspPosition position, PositionEncoding encoding) const {
  // A line past the last gives the text's end here, while the XML overload falls back to the last
  // line.
  if (position.line >= starts_.size()) return text_.size();
  const gsize end = content_end(position.line);
  gsize at = starts_[position.line];
  guint32 character = 0;
  while (at < end) {
    const gsize length = std::min(sequence_length(text_[at]), end - at);
    character += units_of(length, encoding);
    // A position inside a character (between a surrogate pair's units)
    // stands at its start.
    if (character > position.character) break;
    at += length;
  }
  return at;
}

gsize TextLines::line_start(gsize offset) const {
  return starts_[line_of(std::min<gsize>(offset, text_.size()))];
}

gsize TextLines::line_end(gsize offset) const {
  return content_end(line_of(std::min<gsize>(offset, text_.size())));
}

gsize TextLines::next_line_start(gsize offset) const {
  const std::size_t line = line_of(std::min<gsize>(offset, text_.size()));
  return line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
}
