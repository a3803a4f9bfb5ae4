// Reads and strictly checks a declaration file.
#pragma once

#include <glib.h>
#include <xmlnode/xmlnode.h>

G_DEFINE_AUTOPTR_CLEANUP_FUNC(XmlNode, xmlnode_free)

// Reads the Item elements of the declaration file at |path| into |items|
// (DeclarationItem *, document order; empty for an empty declaration), whose
// strings point into |document|: the caller frees the items, then the
// document (xmlnode_free). On the first problem it logs what is wrong, leaves
// nothing allocated and returns FALSE.
gboolean read_declaration_items(const gchar *path, XmlNode **document, GList **items);
