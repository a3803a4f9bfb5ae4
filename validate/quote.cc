/*
 * Turns text into one printable line byte by byte: one function escapes a single byte, the other
 * runs it over a string and adds the delimiters and the cut.
 */
#include "validate/quote.h"

#include <glib.h>

namespace {

// A UTF-8 continuation byte: a cut before it would split a character.
bool continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string quoted(const char *text, std::size_t limit) {
  std::string out = "\"";
  std::size_t i = 0;
  for (; text[i] != '\0'; ++i) {
    // The limit counts input bytes, not escaped output. With limit 1 and a two-byte character
    // first, i = 1 is a continuation byte, so it is still copied.
    if (i >= limit && !continues(text[i])) break;
    const char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      append_on_one_line(&out, c);
    }
  }
  if (text[i] != '\0') out += "...";
  out += '"';
  return out;
}

void append_on_one_line(std::string *out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7F) {
    *out += c;
  } else if (c == '\n') {
    *out += "\\n";
  } else if (c == '\t') {
    *out += "\\t";
  } else if (c == '\r') {
    *out += "\\r";
  } else {
    g_autofree gchar *escaped = g_strdup_printf("\\x%02X", byte);
    *out += escaped;
  }
}
