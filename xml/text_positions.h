// Lines and columns of a document's text, told from its bytes as the XML
// parser counts them.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string_view>
#include <vector>

// 1-based line and column; columns count characters, not bytes (a tab is one
// column). 0 and 0 when there is no place in the text to point at.
struct XmlPosition {
  guint32 line = 0;
  guint32 column = 0;
  bool operator==(const XmlPosition &) const = default;
};

// The positions of one text's bytes: a line ends at LF, at CR and at CR LF
// once; a character is a UTF-8 sequence, a byte of a one-byte encoding, or a
// UTF-16 unit that is no low surrogate; a byte order mark is no column. The
// units are told from the first bytes as the parser tells them; a one-byte
// encoding from the XML declaration. Where the lines start is found at the
// first question, so a text that is never asked costs nothing.
class TextPositions {
 public:
  // |text| must outlive the questions.
  explicit TextPositions(std::string_view text);

  // The declaration names an encoding of one byte per character (ISO-8859-1,
  // US-ASCII); in a text of bytes, every byte is a character.
  void set_encoding(const gchar *name);

  // The position of byte |offset|, asked in any order; a question after the
  // last one on the same line counts on from there, so that the places of a
  // long line asked in order cost the line once.
  XmlPosition at(gsize offset) const;

  // The line of byte |offset| alone.
  guint32 line_at(gsize offset) const;

 private:
  enum class Units : std::uint8_t { kUtf8, kOneByte, kUtf16LittleEndian, kUtf16BigEndian };
  bool utf16() const {
    return units_ == Units::kUtf16LittleEndian || units_ == Units::kUtf16BigEndian;
  }
  guint unit_at(gsize offset) const;
  void find_lines() const;
  guint32 characters(gsize from, gsize to) const;
  // How many characters of the text come before byte |offset|.
  guint32 characters_before(gsize offset) const;

  std::string_view text_;
  Units units_ = Units::kUtf8;
  gsize start_ = 0;  // past the byte order mark
  mutable std::vector<gsize> line_starts_;
  // How many characters come before each block of kBlock bytes, so that a
  // question on a long line counts one block at the most.
  static constexpr gsize kBlock = 4096;
  mutable std::vector<guint32> blocks_;
  // The last question's answer, for the next one.
  mutable gsize last_offset_ = 0;
  mutable XmlPosition last_;
};
