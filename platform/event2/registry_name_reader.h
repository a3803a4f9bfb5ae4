// Registry file names read back, for tests and fuzzing: the stand-in itself
// only ever writes names.
#pragma once

#include <glib.h>

// Reverses registry_encode_name for stems that were not shortened by hashing.
// Returns NULL for a hashed or malformed stem.
gchar *registry_decode_name(const gchar *stem, gsize *length);

// Whether |file_name| is the name of a declaration file (not a temporary file).
gboolean registry_is_declaration_file(const gchar *file_name);
