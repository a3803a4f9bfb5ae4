// Reads and strictly checks a declaration file.
#pragma once

#include <glib.h>
#include <xmlnode/xmlnode.h>

G_DEFINE_AUTOPTR_CLEANUP_FUNC(XmlNode, xmlnode_free)

// Reads the Item elements of the declaration file at |path| into |items|
// (DeclarationItem *, document order; empty for an empty declaration), which
// the caller frees with declaration_items_free. The file's tree is released
// before it returns. On the first problem it logs what is wrong, leaves
// nothing allocated and returns FALSE.
gboolean read_declaration_items(const gchar *path, GList **items);
