/*
 * Finds, reads and replaces marked sections in a text held in memory. Reading and replacing both
 * take their range from section_bounds, so the marker lines stay outside what is returned or
 * overwritten. Listing looks at BEGIN markers alone, so a listed name can still fail to be found
 * when its END is missing.
 */
#include "doc/marked_sections.h"

namespace {

// Where |marker| stands in |text| from |from| on as a word of its own.
std::size_t find_marker(const std::string &text, const std::string &marker, std::size_t from) {
  for (std::size_t at = text.find(marker, from); at != std::string::npos;
       at = text.find(marker, at + 1)) {
    const std::size_t after = at + marker.size();
    // Keeps a name from matching a longer one: "validate-lamp" passes over "BEGIN TRANSCRIPT
    // validate-lamp-json", where '-' follows.
    if (after == text.size() || text[after] == ' ' || text[after] == '\n') return at;
  }
  return std::string::npos;
}

// Where the section's content begins (the line after its BEGIN) and ends
// (the start of the line holding its END).
bool section_bounds(const std::string &text, const std::string &kind, const std::string &name,
                    std::size_t *begin, std::size_t *end) {
  const std::size_t open = find_marker(text, "BEGIN " + kind + " " + name, 0);
  if (open == std::string::npos) return false;
  *begin = text.find('\n', open);
  if (*begin == std::string::npos) return false;
  ++*begin;
  const std::size_t close = find_marker(text, "END " + kind + " " + name, *begin);
  if (close == std::string::npos) return false;
  *end = text.rfind('\n', close);
  // With END on the line right after BEGIN, the line feed found is at begin - 1, so the end
  // becomes equal to begin: an empty section, not a missing one.
  if (*end == std::string::npos || *end + 1 < *begin) return false;
  *end += 1;
  return true;
}

}  // namespace

bool find_section(const std::string &text, const std::string &kind, const std::string &name,
                  std::string *content) {
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!section_bounds(text, kind, name, &begin, &end)) return false;
  *content = text.substr(begin, end - begin);
  return true;
}

bool replace_section(std::string *text, const std::string &kind, const std::string &name,
                     const std::string &content) {
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!section_bounds(*text, kind, name, &begin, &end)) return false;
  // Unless empty, |content| must end in a line feed, or the END line would join its last line.
  text->replace(begin, end - begin, content);
  return true;
}

std::vector<std::string> section_names(const std::string &text, const std::string &kind) {
  std::vector<std::string> names;
  const std::string marker = "BEGIN " + kind + " ";
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + 1)) {
    const std::size_t from = at + marker.size();
    const std::size_t to = text.find_first_of(" \n", from);
    names.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
  }
  return names;
}
