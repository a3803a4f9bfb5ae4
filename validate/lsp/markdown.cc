#include "validate/lsp/markdown.h"

#include <glib.h>

namespace {

bool always_escaped(char c) {
  switch (c) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '<':
    case '[':
    case ']':
    case '&':
    case '~':
    case '|': return true;
    default: return false;
  }
}

bool starts_block(char c) {
  return c == '#' || c == '>' || c == '-' || c == '+' || c == '=';
}

}  // namespace

std::string markdown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool line_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // A lone line end inside a paragraph is a hard break; an empty line
      // ends the paragraph as it is.
      const bool lone = i + 1 < text.size() && text[i + 1] != '\n' && i > 0 && text[i - 1] != '\n';
      out += lone ? "\\\n" : "\n";
      line_start = true;
      continue;
    }
    if (line_start && c == ' ') {
      out += "&#32;";  // leading spaces would indent a code block
      continue;
    }
    if (always_escaped(c) || (line_start && starts_block(c))) {
      out += '\\';
    } else if (line_start && g_ascii_isdigit(c)) {
      // "1." or "1)" starts an ordered list.
      std::size_t j = i;
      while (j < text.size() && g_ascii_isdigit(text[j])) ++j;
      if (j < text.size() && (text[j] == '.' || text[j] == ')')) {
        out.append(text.substr(i, j - i));
        out += '\\';
        i = j - 1;
        line_start = false;
        continue;
      }
    }
    out += c;
    line_start = false;
  }
  return out;
}
