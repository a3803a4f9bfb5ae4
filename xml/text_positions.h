// Lines and columns of a document's text, told from its bytes as the XML
// parser counts them.
#pragma once

#include <glib.h>

#include <cstdint>

// 1-based line and column; columns count characters, not bytes (a tab is one
// column). 0 and 0 when there is no place in the text to point at.
struct XmlPosition {
  guint32 line = 0;
  guint32 column = 0;
  bool operator==(const XmlPosition &) const = default;
};

// Counts the positions of one text, from its start on: a line ends at LF,
// at CR and at CR LF once; a character is a UTF-8 sequence, a byte of a
// one-byte encoding, or a UTF-16 unit that is no low surrogate; a byte order
// mark is no column. The units are told from the first bytes as the parser
// tells them; a one-byte encoding from the XML declaration.
class TextPositions {
 public:
  TextPositions(const gchar *text, gsize length);

  // The declaration names an encoding of one byte per character (ISO-8859-1,
  // US-ASCII); in a text of bytes, every byte is a character from then on.
  void set_encoding(const gchar *name);

  // The position of byte |offset|. Offsets are asked in the order of the
  // text: one before the last asked is taken as the last.
  XmlPosition at(gsize offset);

 private:
  enum class Units : std::uint8_t { kUtf8, kOneByte, kUtf16LittleEndian, kUtf16BigEndian };
  void count_bytes(gsize end);
  void count_units(gsize end);

  const gchar *text_;
  gsize length_;
  Units units_ = Units::kUtf8;
  bool has_carriage_return_ = true;  // false when the text holds no CR byte
  gsize counted_ = 0;                // bytes counted so far
  guint32 line_ = 1;
  guint32 column_ = 0;  // characters since the line's start
  bool after_cr_ = false;
};
