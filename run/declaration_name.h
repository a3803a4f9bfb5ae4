#pragma once

#include <glib.h>

// The declaration name of a directory entry: the text before the first ".xml"
// (case-sensitive), the whole name when there is none. The caller frees it.
gchar *declaration_name_of(const gchar *entry_name);
