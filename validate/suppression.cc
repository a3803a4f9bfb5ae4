#include "validate/suppression.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "problems/problems.h"
#include "validate/quote.h"

namespace {

// The words of a suppression, once: the validator's name and "ignore".
#define EDH_SUPPRESSION_PREFIX "event-declaration-validate:"
#define EDH_SUPPRESSION_VERB "ignore"
constexpr std::string_view kPrefix = EDH_SUPPRESSION_PREFIX;
constexpr std::string_view kVerb = EDH_SUPPRESSION_VERB;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// |at| moved past |text| of a comment, whose line ends the parser has made
// line feeds; a column is a character.
XmlPosition after(XmlPosition at, std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      at = {at.line + 1, 1};
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++at.column;
    }
  }
  return at;
}

// A comment, with where its "<!--" begins.
struct PlacedComment {
  const CommentFacts &facts;
  XmlPosition start;
};

// Where the byte |offset| of a comment's text stands; its text follows its
// "<!--".
XmlPosition place_in(const PlacedComment &comment, std::size_t offset) {
  const XmlPosition text_start{comment.start.line, comment.start.column + 4};
  return after(text_start, std::string_view(comment.facts.text).substr(0, offset));
}

void warn(FileDiagnostics *file, Diagnostic diagnostic) {
  file->diagnostics.push_back(std::move(diagnostic));
}

template <Message kMessage, typename... Args>
Diagnostic at(XmlSpan span, Args... args) {
  return message_diagnostic<kMessage>(span.from, span, args...);
}

// One entry of a suppression's list of codes: its name, trimmed, and where it
// starts and ends in the comment.
struct Entry {
  std::string name;
  XmlSpan span;
};

// The entries of the list |list| that starts at byte |offset| of |comment|,
// in order.
std::vector<Entry> entries_of(const PlacedComment &comment, std::string_view list,
                              std::size_t offset) {
  std::vector<Entry> entries;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    std::size_t lead = 0;
    while (lead < entry.size() && is_space(entry[lead])) ++lead;
    std::string name(trimmed(entry));
    const XmlPosition from = place_in(comment, offset + lead);
    const XmlPosition to = after(from, name);
    entries.push_back({std::move(name), {from, to}});
    if (comma == std::string_view::npos) return entries;
    list.remove_prefix(comma + 1);
    offset += comma + 1;
  }
}

// The comment's text trimmed, when it starts as a suppression does.
std::optional<std::string_view> suppression_text(const CommentFacts &comment) {
  std::string_view text = trimmed(comment.text);
  if (!text.starts_with(kPrefix)) return std::nullopt;
  return text;
}

// The list of codes of a suppression whose trimmed text is |text|, after
// "ignore"; nothing when it is not written so.
std::optional<std::string_view> code_list(std::string_view text) {
  std::string_view rest = text.substr(kPrefix.size());
  while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with(kVerb) || rest.size() == kVerb.size() || !is_space(rest[kVerb.size()]))
    return std::nullopt;
  return rest.substr(kVerb.size());
}

// The entries of |comment| when it is a suppression written as one.
std::optional<std::vector<Entry>> suppression_entries(const PlacedComment &comment) {
  const std::optional<std::string_view> text = suppression_text(comment.facts);
  if (!text) return std::nullopt;
  const std::optional<std::string_view> list = code_list(*text);
  if (!list) return std::nullopt;
  return entries_of(comment, *list,
                    static_cast<std::size_t>(list->data() - comment.facts.text.data()));
}

// |comment| from its "<!--" to just past its "-->".
XmlSpan extent_of(const PlacedComment &comment) {
  return {comment.start, after(place_in(comment, comment.facts.text.size()), "-->")};
}

// The codes of the list |list| that starts at byte |offset| of |comment|,
// after "ignore", each with its place. Each entry that names no warning a
// comment can silence is reported at its place.
void read_codes(const PlacedComment &comment, std::string_view list, std::size_t offset,
                FileDiagnostics *file, Suppression *out) {
  for (const Entry &entry : entries_of(comment, list, offset)) {
    const std::string &name = entry.name;
    const XmlSpan span = entry.span;
    const XmlPosition from = span.from;
    const CodeInfo *info = find_code(name);
    if (name.empty()) {
      warn(file, at<Message::kSuppressionWithoutCode>(span, kSuppressionForm));
    } else if (info == nullptr) {
      warn(file, at<Message::kSuppressionOfUnknownCode>(span, quoted(name.c_str()).c_str()));
    } else if (info->level == Level::kError) {
      warn(file, at<Message::kSuppressionOfError>(span, name.c_str()));
    } else if (info->code == Code::kUnusedSuppression) {
      warn(file, at<Message::kSuppressionOfItself>(span));
    } else if (std::none_of(out->codes.begin(), out->codes.end(),
                            [&](const Suppression::Named &n) { return n.code == info->code; })) {
      out->codes.push_back({info->code, from});
    }
  }
}

// |comment| as a suppression, read into |out|; false when it is none or
// silences nothing.
bool read_suppression(const PlacedComment &comment, FileDiagnostics *file, Suppression *out) {
  const std::optional<std::string_view> text = suppression_text(comment.facts);
  if (!text) return false;
  const XmlSpan comment_span = extent_of(comment);
  const std::optional<std::string_view> list = code_list(*text);
  if (!list) {
    warn(file, at<Message::kSuppressionNotUnderstood>(
                   comment_span, quoted(std::string(*text).c_str()).c_str(), kSuppressionForm));
    return false;
  }
  read_codes(comment, *list, static_cast<std::size_t>(list->data() - comment.facts.text.data()),
             file, out);
  if (comment.facts.before == nullptr) {
    warn(file, at<Message::kSuppressionBeforeNoElement>(comment_span));
    return false;
  }
  return !out->codes.empty();
}

bool before(XmlPosition a, XmlPosition b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// Marks the code of |d| used in |s| when |s| covers |d|; whether it does.
bool covers(Suppression *s, const Diagnostic &d) {
  if (code_info(d.code).level == Level::kError) return false;
  if (!s->whole_file && (before(d.position, s->from) || !before(d.position, s->to))) return false;
  for (Suppression::Named &named : s->codes) {
    if (named.code == d.code) {
      named.used = true;
      return true;
    }
  }
  return false;
}

}  // namespace

const char kSuppressionForm[] =
    "<!-- " EDH_SUPPRESSION_PREFIX " " EDH_SUPPRESSION_VERB " CODE[,CODE...] -->";

XmlSpan comment_extent(const DocumentFacts &facts, const CommentFacts &comment) {
  return extent_of({comment, facts.position(comment.start)});
}

std::string suppression_comment(Code code) {
  return std::string("<!-- " EDH_SUPPRESSION_PREFIX " " EDH_SUPPRESSION_VERB " ") +
         code_info(code).name + " -->";
}

std::optional<SuppressionInsert> suppression_addition(const DocumentFacts &facts,
                                                      const CommentFacts &comment, Code code) {
  const std::optional<std::vector<Entry>> entries =
      suppression_entries({comment, facts.position(comment.start)});
  if (!entries) return std::nullopt;
  return SuppressionInsert{entries->back().span.to, std::string(",") + code_info(code).name};
}

std::optional<XmlSpan> suppression_entry_removal(const DocumentFacts &facts,
                                                 const CommentFacts &comment, XmlPosition entry) {
  const std::optional<std::vector<Entry>> entries =
      suppression_entries({comment, facts.position(comment.start)});
  if (!entries) return std::nullopt;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if ((*entries)[i].span.from != entry) continue;
    // With the separator after it, or else the one before it.
    if (i + 1 < entries->size()) return XmlSpan{entry, (*entries)[i + 1].span.from};
    if (i > 0) return XmlSpan{(*entries)[i - 1].span.to, (*entries)[i].span.to};
    return (*entries)[i].span;
  }
  return std::nullopt;
}

void read_suppressions(const DocumentFacts &facts, const XmlNode *root, FileDiagnostics *file) {
  for (const CommentFacts &comment : facts.comments()) {
    // Only a suppression's place is counted: other comments cost no lines.
    if (!suppression_text(comment)) continue;
    Suppression suppression;
    if (!read_suppression({comment, facts.position(comment.start)}, file, &suppression)) continue;
    suppression.whole_file = comment.before == root;
    const ElementFacts &element = DocumentFacts::of(comment.before);
    suppression.from = facts.position(element.start);
    suppression.to = facts.position(element.end);
    file->suppressions.push_back(std::move(suppression));
  }
}

void resolve_suppressions(FileDiagnostics *file) {
  if (file->suppressions.empty()) return;
  std::vector<Diagnostic> &all = file->diagnostics;
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const Diagnostic &d) {
                             bool covered = false;
                             // Every suppression that covers it counts as used.
                             for (Suppression &s : file->suppressions) {
                               if (covers(&s, d)) covered = true;
                             }
                             return covered;
                           }),
            all.end());
  for (const Suppression &s : file->suppressions) {
    for (const Suppression::Named &named : s.codes) {
      if (named.used) continue;
      const char *name = code_info(named.code).name;
      warn(file, at<Message::kUnusedSuppression>({named.at, after(named.at, name)}, name));
    }
  }
  file->suppressions.clear();
}
