#include "declaration/declaration_reader.h"

#include <xmlnode/xmlnode.h>

#include "declaration/declaration_tree_reader.h"
#include "log/log_line.h"

namespace {

G_DEFINE_AUTOPTR_CLEANUP_FUNC(XmlNode, xmlnode_free)

LogKind log_kind_of(DeclarationProblemKind kind) {
  switch (kind) {
    case DeclarationProblemKind::kWrongRoot: return LogKind::kUnexpectedRoot;
    case DeclarationProblemKind::kWrongChild: return LogKind::kUnexpectedItem;
    case DeclarationProblemKind::kKeyAttribute: return LogKind::kKeyAttribute;
    case DeclarationProblemKind::kKeyWithoutBody: return LogKind::kKeyWithoutBody;
    case DeclarationProblemKind::kValueAttribute: return LogKind::kValueAttribute;
    case DeclarationProblemKind::kTagAttribute: return LogKind::kTagAttribute;
    case DeclarationProblemKind::kTagWithoutBody: return LogKind::kTagWithoutBody;
    case DeclarationProblemKind::kUnexpectedElement: return LogKind::kUnexpectedElement;
  }
  return LogKind::kUnexpectedElement;
}

// Every problem the reader logs goes through here. Add mode reports the first
// problem only.
gboolean log_first_problem(const DeclarationProblem *problem, gpointer /*data*/) {
  log_text(log_kind_of(problem->kind), problem->message.c_str());
  return FALSE;
}

}  // namespace

gboolean read_declaration_items(const gchar *path, GList **items) {
  *items = nullptr;
  g_autoptr(XmlNode) root = xmlnode_load_file(path);
  if (root == nullptr) {
    log_line(LogKind::kFileNotLoaded, "Failed to load file: %s", path);
    return FALSE;
  }
  if (!read_declaration_tree(root, log_first_problem, nullptr, items)) {
    log_line(LogKind::kFileNotParsed, "Failed to parse file: %s", path);
    return FALSE;
  }
  return TRUE;
}
