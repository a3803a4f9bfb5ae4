/*
 * Finds the cut first and copies up to it, so both functions agree on where a name ends.
 */
#include "declaration/declaration_name.h"

#include <cstring>

const gchar *declaration_name_end(const gchar *entry_name) {
  return strstr(entry_name, kDeclarationNameEnd);
}

gchar *declaration_name_of(const gchar *entry_name) {
  const gchar *cut = declaration_name_end(entry_name);
  return cut != nullptr ? g_strndup(entry_name, static_cast<gsize>(cut - entry_name))
                        : g_strdup(entry_name);
}
