#include "declaration/declaration_reader.h"

#include <xmlnode/xmlnode.h>

#include "declaration/declaration_tree_reader.h"
#include "log/log_line.h"

namespace {

// Every problem the reader logs goes through here. Add mode reports the first
// problem only.
gboolean log_first_problem(const DeclarationProblem *problem, gpointer /*data*/) {
  log_text(problem->kind, problem->message.c_str());
  return FALSE;
}

}  // namespace

gboolean read_declaration_items(const gchar *path, GList **items) {
  *items = nullptr;
  g_autoptr(XmlNode) root = xmlnode_load_file(path);
  if (root == nullptr) {
    log_line<LogKind::kFileNotLoaded>(path);
    return FALSE;
  }
  if (!read_declaration_tree(root, log_first_problem, nullptr, items)) {
    log_line<LogKind::kFileNotParsed>(path);
    return FALSE;
  }
  return TRUE;
}
