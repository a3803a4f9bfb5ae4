#include "validate/file_check.h"

#include <algorithm>

#include "declaration/declaration_tree_reader.h"
#include "validate/quote.h"
#include "validate/suppression.h"
#include "validate/tree_warnings.h"
#include "xml/tree_loader.h"

namespace {

struct Collected {
  std::vector<Diagnostic> *out;
  FaultyNodes faulty;
};

// Every problem counts; the reader goes on with the next Item.
gboolean collect_problem(const DeclarationProblem *problem, gpointer data) {
  auto *collected = static_cast<Collected *>(data);
  collected->out->push_back({xml_node_position(problem->node), code_of(problem->kind)->code,
                             problem->message, Severity::kError, problem->node});
  collected->faulty.insert(problem->node);
  return TRUE;
}

// A UTF-8 byte order mark says one encoding, the declaration another: the
// parser goes by the declaration.
void check_encoding(const XmlNode *root, std::vector<Diagnostic> *out) {
  const XmlEncodingFacts facts = xml_tree_encoding(root);
  if (!facts.utf8_byte_order_mark || facts.declared == nullptr ||
      g_ascii_strcasecmp(facts.declared, "UTF-8") == 0)
    return;
  const std::string declared = quoted(facts.declared);
  out->push_back({{1, 1},
                  Code::kEncodingMismatch,
                  warning_message<Code::kEncodingMismatch>(declared.c_str(), declared.c_str())});
}

struct TreeOwner {
  XmlNode *root;
  ~TreeOwner() { xml_tree_free(root); }
};

}  // namespace

FileDiagnostics check_file(const std::string &path, const std::string &shown) {
  FileDiagnostics file{shown, {}, false};
  XmlLoadError error;
  TreeOwner tree{xml_tree_load(path.c_str(), XmlPositions::kRecord, &error)};
  if (tree.root == nullptr) {
    // A file that cannot be read has no place to point at: its start.
    XmlPosition at = error.position.line == 0 ? XmlPosition{1, 1} : error.position;
    file.diagnostics.push_back({at, Code::kLoadFailed, error.reason});
    file.has_error = true;
    return file;
  }
  check_encoding(tree.root, &file.diagnostics);
  Collected collected{&file.diagnostics, {}};
  file.has_error = !read_declaration_tree(tree.root, collect_problem, &collected, nullptr);
  collect_tree_warnings(tree.root, collected.faulty, &file.diagnostics);
  apply_tree_suppressions(tree.root, &file);
  // The tree goes now; what is left of the file is its diagnostics.
  for (Diagnostic &d : file.diagnostics) d.node = nullptr;
  sort_by_position(&file);
  return file;
}

void sort_by_position(FileDiagnostics *file) {
  const auto before = [](const Diagnostic &a, const Diagnostic &b) {
    if (a.position.line != b.position.line) return a.position.line < b.position.line;
    return a.position.column < b.position.column;
  };
  // Mostly in order already; the sort's buffer holds half of them.
  if (std::is_sorted(file->diagnostics.begin(), file->diagnostics.end(), before)) return;
  std::stable_sort(file->diagnostics.begin(), file->diagnostics.end(), before);
}
