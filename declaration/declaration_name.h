// How a directory entry's name becomes the name its declaration is
// registered or withdrawn under.
#pragma once

#include <glib.h>

// The text the declaration name ends before, wherever it occurs in the name.
inline constexpr char kDeclarationNameEnd[] = ".xml";

// The first ".xml" (case-sensitive) in |entry_name|, or NULL when there is
// none: where the declaration name ends.
const gchar *declaration_name_end(const gchar *entry_name);

// The declaration name of a directory entry: the text before the first ".xml",
// the whole name when there is none. The caller frees it.
gchar *declaration_name_of(const gchar *entry_name);
