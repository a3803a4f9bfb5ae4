#include "validate/suppression.h"

#include <glib.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

#include "problems/problems.h"
#include "validate/quote.h"
#include "xml/tree_loader.h"

namespace {

constexpr std::string_view kPrefix = "event-declaration-validate:";
constexpr char kForm[] = "<!-- event-declaration-validate: ignore CODE[,CODE...] -->";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// "the suppression |what| silences nothing: |why|"
void warn(FileDiagnostics *file, XmlPosition at, const std::string &what, const std::string &why) {
  file->diagnostics.push_back(
      {at, Code::kUnusedSuppression,
       warning_message<Code::kUnusedSuppression>(what.c_str(), why.c_str())});
}

std::string of(const std::string &name) {
  return "of " + name;
}

// The codes a directive names, after "ignore"; false, with a warning, when
// one of them cannot be silenced.
bool read_codes(std::string_view list, XmlPosition at, FileDiagnostics *file,
                std::vector<Code> *codes) {
  bool ok = true;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string name(trimmed(list.substr(0, comma)));
    const CodeInfo *info = find_code(name);
    if (name.empty()) {
      warn(file, at, "without a code", std::string("write it as ") + kForm);
      ok = false;
    } else if (info == nullptr) {
      warn(file, at, of(quoted(name.c_str())),
           "no code has that name (event-declaration-validate --help lists them)");
      ok = false;
    } else if (info->severity == Severity::kError) {
      warn(file, at, of(name),
           name + " is an error, which add mode rejects and no comment silences");
      ok = false;
    } else if (info->code == Code::kUnusedSuppression) {
      warn(file, at, of(name),
           "a comment cannot silence it; use --severity unused-suppression=off");
      ok = false;
    } else if (std::find(codes->begin(), codes->end(), info->code) == codes->end()) {
      codes->push_back(info->code);
    }
    if (comma == std::string_view::npos) return ok;
    list.remove_prefix(comma + 1);
  }
}

// |comment| as a suppression; false when it is none. A comment that starts
// like one but is not well formed is a warning.
bool read_suppression(const XmlComment &comment, FileDiagnostics *file, Suppression *out) {
  std::string_view text = trimmed(comment.text);
  if (!text.starts_with(kPrefix)) return false;
  const std::string written(text);
  text = trimmed(text.substr(kPrefix.size()));
  constexpr std::string_view kIgnore = "ignore";
  if (!text.starts_with(kIgnore) || text.size() == kIgnore.size() ||
      !is_space(text[kIgnore.size()])) {
    warn(file, comment.position, quoted(written.c_str()),
         std::string("it is not understood; write it as ") + kForm);
    return false;
  }
  out->position = comment.position;
  if (!read_codes(text.substr(kIgnore.size()), comment.position, file, &out->codes)) return false;
  if (comment.before == nullptr) {
    warn(file, comment.position, "before no element",
         "put it directly before the element the warning is about");
    return false;
  }
  out->used.assign(out->codes.size(), false);
  return true;
}

// The nodes of the subtree at |top|.
std::unordered_set<const XmlNode *> subtree(const XmlNode *top) {
  std::unordered_set<const XmlNode *> nodes;
  std::vector<const XmlNode *> todo = {top};
  while (!todo.empty()) {
    const XmlNode *node = todo.back();
    todo.pop_back();
    nodes.insert(node);
    for (GList *c = node->children; c != nullptr; c = c->next)
      todo.push_back(static_cast<const XmlNode *>(c->data));
  }
  return nodes;
}

// Marks the code of |d| used in |s| when |s| covers |d| (|nodes| is its
// reach, unused for a whole-file one); whether it does.
bool covers(Suppression *s, const std::unordered_set<const XmlNode *> *nodes, const Diagnostic &d) {
  if (code_info(d.code).severity == Severity::kError) return false;
  if (!s->whole_file && (d.node == nullptr || !nodes->contains(d.node))) return false;
  for (std::size_t i = 0; i < s->codes.size(); ++i) {
    if (s->codes[i] == d.code) {
      s->used[i] = true;
      return true;
    }
  }
  return false;
}

void drop_covered(FileDiagnostics *file,
                  const std::vector<std::unordered_set<const XmlNode *>> &reach) {
  std::vector<Diagnostic> &all = file->diagnostics;
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const Diagnostic &d) {
                             bool covered = false;
                             for (std::size_t i = 0; i < file->suppressions.size(); ++i) {
                               // Every suppression that covers it counts as used.
                               if (covers(&file->suppressions[i], &reach[i], d)) covered = true;
                             }
                             return covered;
                           }),
            all.end());
}

}  // namespace

void apply_tree_suppressions(const XmlNode *root, FileDiagnostics *file) {
  std::vector<std::unordered_set<const XmlNode *>> reach;
  for (const XmlComment &comment : xml_tree_comments(root)) {
    Suppression suppression;
    if (!read_suppression(comment, file, &suppression)) continue;
    suppression.whole_file = comment.before == root;
    reach.push_back(suppression.whole_file ? std::unordered_set<const XmlNode *>()
                                           : subtree(comment.before));
    file->suppressions.push_back(std::move(suppression));
  }
  if (!file->suppressions.empty()) drop_covered(file, reach);
}

void finish_suppressions(FileDiagnostics *file) {
  // Only the whole-file suppressions reach diagnostics without a node.
  const std::vector<std::unordered_set<const XmlNode *>> reach(file->suppressions.size());
  if (!file->suppressions.empty()) drop_covered(file, reach);
  for (const Suppression &s : file->suppressions) {
    for (std::size_t i = 0; i < s.codes.size(); ++i) {
      if (s.used[i]) continue;
      warn(file, s.position, of(code_info(s.codes[i]).name),
           "no such warning is left where it stands; remove it from the comment");
    }
  }
  file->suppressions.clear();
}
