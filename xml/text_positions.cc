#include "xml/text_positions.h"

#include <cstring>

TextPositions::TextPositions(const gchar *text, gsize length) : text_(text), length_(length) {
  const auto *bytes = reinterpret_cast<const guchar *>(text);
  if (length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0)) {
    units_ = Units::kUtf16BigEndian;
  } else if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || bytes[1] == 0)) {
    units_ = Units::kUtf16LittleEndian;
  }
  // A byte order mark is no column.
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    counted_ = 3;
  } else if (length >= 2 &&
             ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
    counted_ = 2;
  }
  // Most texts end their lines with LF alone: then a line is found with the
  // C library's search, where a text with CRs is walked byte by byte.
  if (units_ == Units::kUtf8) has_carriage_return_ = memchr(text, '\r', length) != nullptr;
}

void TextPositions::set_encoding(const gchar *name) {
  if (name == nullptr || units_ != Units::kUtf8) return;
  if (g_ascii_strcasecmp(name, "ISO-8859-1") == 0 || g_ascii_strcasecmp(name, "US-ASCII") == 0)
    units_ = Units::kOneByte;
}

XmlPosition TextPositions::at(gsize offset) {
  if (offset > length_) offset = length_;
  if (offset > counted_) {
    if (units_ == Units::kUtf16LittleEndian || units_ == Units::kUtf16BigEndian) {
      count_units(offset);
    } else {
      count_bytes(offset);
    }
  }
  return {line_, column_ + 1};
}

void TextPositions::count_bytes(gsize end) {
  const bool one_byte = units_ == Units::kOneByte;
  const char *p = text_ + counted_;
  const char *stop = text_ + end;
  if (!has_carriage_return_) {
    while (const auto *feed = static_cast<const char *>(memchr(p, '\n', stop - p))) {
      ++line_;
      column_ = 0;
      p = feed + 1;
    }
  }
  for (; p < stop; ++p) {
    const char c = *p;
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\n' || c == '\r') {
      ++line_;
      column_ = 0;
    } else if (one_byte || (static_cast<guchar>(c) & 0xC0) != 0x80) {
      ++column_;  // each character once, at its first byte
    }
  }
  counted_ = end;
}

void TextPositions::count_units(gsize end) {
  const auto *bytes = reinterpret_cast<const guchar *>(text_);
  const bool big_endian = units_ == Units::kUtf16BigEndian;
  gsize i = counted_;
  for (; i < end && i + 1 < length_; i += 2) {
    const guint unit = big_endian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
    if (unit == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = unit == '\r';
    if (unit == '\n' || unit == '\r') {
      ++line_;
      column_ = 0;
    } else if (unit < 0xDC00 || unit > 0xDFFF) {
      ++column_;  // a surrogate pair once, at its high unit
    }
  }
  counted_ = i;
}
