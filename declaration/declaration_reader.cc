#include "declaration/declaration_reader.h"

#include <xmlnode/xmlnode.h>

#include "declaration/declaration_tree_reader.h"
#include "log/log_line.h"

namespace {

// Every problem the reader logs goes through here. Add mode reports the first
// problem only.
class FirstProblemLogged : public DeclarationWalk {
 public:
  bool problem(const DeclarationProblem &problem) override {
    log_text(problem.kind, problem.message.c_str());
    return false;
  }
};

}  // namespace

gboolean read_declaration_items(const gchar *path, GList **items) {
  *items = nullptr;
  g_autoptr(XmlNode) root = xmlnode_load_file(path);
  if (root == nullptr) {
    log_line<LogKind::kLoadFailed>(path);
    return FALSE;
  }
  FirstProblemLogged walk;
  if (!read_declaration_tree(root, &walk, items)) {
    log_line<LogKind::kFileNotParsed>(path);
    return FALSE;
  }
  return TRUE;
}
