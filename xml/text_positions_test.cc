// Positions asked in any order are those of a count from the start: on long
// lines and short, across the blocks the counter keeps, in every kind of
// units and line end.
#include "xml/text_positions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The position of each byte of |text|, of one-byte units (|one_byte|) or
// UTF-8, counted from the start: the plain way.
std::vector<XmlPosition> counted(const std::string &text, bool one_byte) {
  std::vector<XmlPosition> positions;
  XmlPosition at{1, 1};
  for (std::size_t i = 0; i < text.size(); ++i) {
    positions.push_back(at);
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      positions.push_back(at);
      ++i;
      at = {at.line + 1, 1};
    } else if (c == '\n' || c == '\r') {
      at = {at.line + 1, 1};
    } else if (one_byte || i + 1 == text.size() ||
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) {
      ++at.column;
    }
  }
  positions.push_back(at);
  return positions;
}

TEST(TextPositions, AnyOrderGivesTheCountFromTheStart) {
  const std::string long_line = std::string(9000, 'a') + "\xC3\xA9" + std::string(5000, 'b');
  const struct {
    std::string text;
    const char *encoding;
  } cases[] = {
      {"<a>\n <b/>\n</a>", nullptr},
      {"<a>\r\n<b/>\r<c/>\n\r</a>", nullptr},
      {"<a>" + long_line + "<b/>" + long_line + "</a>", nullptr},
      {"x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xA1y\n" + long_line, nullptr},
      {"<?xml version='1.0' encoding='ISO-8859-1'?>\n\xE9\xE9" + std::string(8200, '\xA9'),
       "ISO-8859-1"},
  };
  for (const auto &c : cases) {
    TextPositions positions(c.text);
    positions.set_encoding(c.encoding);
    const std::vector<XmlPosition> expected = counted(c.text, c.encoding != nullptr);
    // Forwards, backwards and in strides across the blocks.
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i <= c.text.size(); i += 7) offsets.push_back(i);
    for (std::size_t i = c.text.size(); i > 0; i -= std::min<std::size_t>(i, 4099)) {
      offsets.push_back(i);
    }
    offsets.push_back(0);
    for (std::size_t offset : offsets) {
      // A question inside a UTF-8 sequence belongs to no character.
      if (c.encoding == nullptr && offset < c.text.size() &&
          (static_cast<unsigned char>(c.text[offset]) & 0xC0) == 0x80)
        continue;
      ASSERT_EQ(positions.at(offset), expected[offset]) << offset << " of " << c.text.size();
      ASSERT_EQ(positions.line_at(offset), expected[offset].line) << offset;
    }
  }
}

// A byte order mark is no column, and UTF-16 counts a pair once.
TEST(TextPositions, MarksAndUnits) {
  TextPositions utf8("\xEF\xBB\xBF<a>");
  EXPECT_EQ(utf8.at(3), (XmlPosition{1, 1}));
  EXPECT_EQ(utf8.at(4), (XmlPosition{1, 2}));
  // "<a>" U+1F4A1 "\r\n" "<b/>" in UTF-16LE with its mark.
  const std::string utf16("\xFF\xFE<\0a\0>\0\x3D\xD8\xA1\xDC\r\0\n\0<\0b\0/\0>\0", 24);
  TextPositions wide(utf16);
  EXPECT_EQ(wide.at(2), (XmlPosition{1, 1}));
  EXPECT_EQ(wide.at(12), (XmlPosition{1, 5}));
  EXPECT_EQ(wide.at(16), (XmlPosition{2, 1}));
  EXPECT_EQ(wide.at(18), (XmlPosition{2, 2}));
  EXPECT_EQ(wide.at(8), (XmlPosition{1, 4}));
}

// A UTF-16 text that ends in half a unit (a file the loader refuses) is
// counted to its last whole unit, and not a byte beyond its end: the text
// sits in a buffer of its own size, where a sanitizer sees any read past it.
TEST(TextPositions, AStrayByteAfterTheLastUnitIsNotRead) {
  const std::string utf16("\xFF\xFE<\0a\0/\0>\0\n\0x", 13);
  const auto exact = std::make_unique<char[]>(utf16.size());
  memcpy(exact.get(), utf16.data(), utf16.size());
  TextPositions odd(std::string_view(exact.get(), utf16.size()));
  EXPECT_EQ(odd.at(10), (XmlPosition{1, 5}));
  EXPECT_EQ(odd.at(12), (XmlPosition{2, 1}));
  EXPECT_EQ(odd.at(13), (XmlPosition{2, 1}));
}

}  // namespace
