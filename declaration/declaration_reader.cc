#include "declaration/declaration_reader.h"

#include <syslog.h>

#include <xmlnode/xmlnode.h>

#include "declaration/declaration_tree_reader.h"

namespace {

G_DEFINE_AUTOPTR_CLEANUP_FUNC(XmlNode, xmlnode_free)

// Every line the reader logs goes through here.
void log_line(const gchar *line) {
  syslog(LOG_WARNING, "%s", line);
}

// Add mode reports the first problem only.
gboolean log_first_problem(const DeclarationProblem *problem, gpointer /*data*/) {
  log_line(problem->message.c_str());
  return FALSE;
}

}  // namespace

gboolean read_declaration_items(const gchar *path, GList **items) {
  *items = nullptr;
  g_autoptr(XmlNode) root = xmlnode_load_file(path);
  if (root == nullptr) {
    g_autofree gchar *line = g_strdup_printf("Failed to load file: %s", path);
    log_line(line);
    return FALSE;
  }
  if (!read_declaration_tree(root, log_first_problem, nullptr, items)) {
    g_autofree gchar *line = g_strdup_printf("Failed to parse file: %s", path);
    log_line(line);
    return FALSE;
  }
  return TRUE;
}
