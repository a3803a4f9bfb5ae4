#include "validate/file_check.h"

#include <algorithm>

#include "declaration/declaration_tree_reader.h"
#include "validate/document_facts.h"
#include "validate/quote.h"
#include "validate/suppression.h"
#include "validate/tree_warnings.h"
#include "xml/tree_loader.h"

namespace {

// The reader's walk over a tree: every problem is an error, and the reader
// goes on with the next Item; what it reads without one is checked for
// warnings as it is judged.
class Walk : public DeclarationWalk {
 public:
  Walk(const DocumentFacts &facts, std::vector<Diagnostic> *out)
      : facts_(facts), out_(out), warnings_(facts, out) {}

  bool problem(const DeclarationProblem &problem) override {
    const XmlSpan tag = start_tag(facts_, problem.node);
    out_->push_back({tag.from, tag, code_of(problem.kind).code, problem.message});
    return true;
  }
  void declaration(const XmlNode *root) override { warnings_.declaration(root); }
  void item(const XmlNode *item) override { warnings_.item(item); }

 private:
  const DocumentFacts &facts_;
  std::vector<Diagnostic> *out_;
  TreeWarnings warnings_;
};

// A UTF-8 byte order mark says one encoding, the declaration another: the
// parser goes by the declaration.
void check_encoding(const DocumentFacts &facts, std::vector<Diagnostic> *out) {
  const std::string &declared = facts.declared_encoding();
  if (!facts.utf8_byte_order_mark() || declared.empty() ||
      g_ascii_strcasecmp(declared.c_str(), "UTF-8") == 0)
    return;
  const std::string shown = quoted(declared.c_str());
  out->push_back(file_diagnostic<Message::kEncodingMismatch>(shown.c_str()));
}

struct TreeOwner {
  XmlNode *root;
  ~TreeOwner() { xml_tree_free(root); }
};

}  // namespace

FileDiagnostics check_file(const std::string &path, const std::string &shown,
                           const std::string *text) {
  FileDiagnostics file{shown};
  XmlLoadError error;
  DocumentFacts facts;
  TreeOwner tree{text != nullptr ? xml_tree_load_text(*text, &error, &facts)
                                 : xml_tree_load(path.c_str(), &error, &facts)};
  if (tree.root == nullptr) {
    // A file that cannot be read has no place to point at: its start.
    const XmlPosition at = error.position.line == 0 ? XmlPosition{1, 1} : error.position;
    file.diagnostics.push_back({at, {at, at}, Code::kLoadFailed, error.reason});
    file.rejected = true;
    return file;
  }
  check_encoding(facts, &file.diagnostics);
  Walk walk(facts, &file.diagnostics);
  file.rejected = !read_declaration_tree(tree.root, &walk, nullptr);
  read_suppressions(facts, tree.root, &file);
  return file;
}

void settle(FileDiagnostics *file, const SeverityPolicy &policy) {
  resolve_suppressions(file);
  policy.apply(&file->diagnostics);
  const auto before = [](const Diagnostic &a, const Diagnostic &b) {
    if (a.position.line != b.position.line) return a.position.line < b.position.line;
    return a.position.column < b.position.column;
  };
  // Mostly in order already; the sort's buffer holds half of them.
  if (std::is_sorted(file->diagnostics.begin(), file->diagnostics.end(), before)) return;
  std::stable_sort(file->diagnostics.begin(), file->diagnostics.end(), before);
}
