#include "validate/file_check.h"

#include <algorithm>

#include "declaration/declaration_tree_reader.h"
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
  collected->out->push_back(
      {xml_node_position(problem->node), code_of(problem->kind)->code, problem->message});
  collected->faulty.insert(problem->node);
  return TRUE;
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
  Collected collected{&file.diagnostics, {}};
  file.has_error = !read_declaration_tree(tree.root, collect_problem, &collected, nullptr);
  collect_tree_warnings(tree.root, collected.faulty, &file.diagnostics);
  sort_by_position(&file);
  return file;
}

void sort_by_position(FileDiagnostics *file) {
  std::stable_sort(file->diagnostics.begin(), file->diagnostics.end(),
                   [](const Diagnostic &a, const Diagnostic &b) {
                     if (a.position.line != b.position.line)
                       return a.position.line < b.position.line;
                     return a.position.column < b.position.column;
                   });
}
