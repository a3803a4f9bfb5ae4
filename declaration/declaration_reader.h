// Reads and strictly checks a declaration file.
#pragma once

#include <glib.h>

// Reads the Item elements of the declaration file at |path| into |items|
// (DeclarationItem *, document order; empty for an empty declaration). On the
// first problem it logs what is wrong, leaves nothing allocated and returns
// FALSE.
gboolean read_declaration_items(const gchar *path, GList **items);
