// Places in an editor's text: the validator's lines and characters, byte
// offsets and the protocol's positions in each encoding, over characters
// outside the BMP, tabs and every kind of line end.
#include "validate/lsp/text_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "a😀\tb" is 1 + 4 + 1 + 1 bytes: a, U+1F600, a tab, b.
const std::string kText = "a\xF0\x9F\x98\x80\tb\r\nx\xC3\xA9y\rz\n\nlast";

TEST(TextLines, PositionsCountTheUnitsOfEachEncoding) {
  const TextLines lines(kText);
  const struct {
    gsize offset;
    XmlPosition xml;
    LspPosition utf16, utf8, utf32;
  } cases[] = {
      {0, {1, 1}, {0, 0}, {0, 0}, {0, 0}},
      {1, {1, 2}, {0, 1}, {0, 1}, {0, 1}},
      {5, {1, 3}, {0, 3}, {0, 5}, {0, 2}},   // after the character outside the BMP
      {6, {1, 4}, {0, 4}, {0, 6}, {0, 3}},   // a tab is one of each
      {7, {1, 5}, {0, 5}, {0, 7}, {0, 4}},   // the line's end, before CR LF
      {9, {2, 1}, {1, 0}, {1, 0}, {1, 0}},   // CR LF is one line end
      {12, {2, 3}, {1, 2}, {1, 3}, {1, 2}},  // after é
      {14, {3, 1}, {2, 0}, {2, 0}, {2, 0}},  // CR alone ends a line
      {16, {4, 1}, {3, 0}, {3, 0}, {3, 0}},  // LF alone, then an empty line
      {17, {5, 1}, {4, 0}, {4, 0}, {4, 0}},
      {21, {5, 5}, {4, 4}, {4, 4}, {4, 4}},  // the end of the text
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(lines.position_of(c.offset), c.xml);
    EXPECT_EQ(lines.offset_of(c.xml), c.offset);
    const struct {
      PositionEncoding encoding;
      LspPosition position;
    } encodings[] = {{PositionEncoding::kUtf16, c.utf16},
                     {PositionEncoding::kUtf8, c.utf8},
                     {PositionEncoding::kUtf32, c.utf32}};
    for (const auto &e : encodings) {
      SCOPED_TRACE(position_encoding_name(e.encoding));
      EXPECT_EQ(lines.lsp_of(c.offset, e.encoding), e.position);
      EXPECT_EQ(lines.offset_of(e.position, e.encoding), c.offset);
    }
  }
}

TEST(TextLines, PlacesBeyondALineOrTheTextAreHeldWithinThem) {
  const TextLines lines(kText);
  EXPECT_EQ(lines.offset_of(XmlPosition{1, 99}), 7u);
  EXPECT_EQ(lines.offset_of(XmlPosition{99, 1}), 17u);  // the last line
  EXPECT_EQ(lines.offset_of(XmlPosition{0, 0}), 0u);    // no place: the start
  EXPECT_EQ(lines.offset_of(LspPosition{0, 99}, PositionEncoding::kUtf16), 7u);
  EXPECT_EQ(lines.offset_of(LspPosition{99, 0}, PositionEncoding::kUtf16), kText.size());
  // Between the two units of a surrogate pair, or inside a UTF-8 sequence:
  // the character's start.
  EXPECT_EQ(lines.offset_of(LspPosition{0, 2}, PositionEncoding::kUtf16), 1u);
  EXPECT_EQ(lines.offset_of(LspPosition{0, 3}, PositionEncoding::kUtf8), 1u);
  EXPECT_EQ(lines.position_of(999), (XmlPosition{5, 5}));
}

TEST(TextLines, LineStartsAndEnds) {
  const TextLines lines(kText);
  EXPECT_EQ(lines.line_start(3), 0u);
  EXPECT_EQ(lines.line_end(3), 7u);
  EXPECT_EQ(lines.next_line_start(3), 9u);  // past CR LF
  EXPECT_EQ(lines.next_line_start(10), 14u);
  EXPECT_EQ(lines.line_end(14), 15u);  // "z", before its LF
  EXPECT_EQ(lines.next_line_start(18), kText.size());
  const TextLines empty("");
  EXPECT_EQ(empty.offset_of(XmlPosition{1, 1}), 0u);
  EXPECT_EQ(empty.lsp_of(0, PositionEncoding::kUtf8), (LspPosition{0, 0}));
}

}  // namespace
