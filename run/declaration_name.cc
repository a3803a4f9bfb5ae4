/*
 * Cuts an entry name at its first ".xml", so "a.xml.bak" gives "a".
 */
#include "run/declaration_name.h"

#include <cstring>

gchar *declaration_name_of(const gchar *entry_name) {
  const gchar *cut = strstr(entry_name, ".xml");
  return cut != nullptr ? g_strndup(entry_name, static_cast<gsize>(cut - entry_name))
                        : g_strdup(entry_name);
}
