// How declaration and producer names become file names in the registry.
//
// Names are outside input (they come from an application's file names), so the
// encoding is injective and can never produce a path component other than a
// plain file name: every byte outside [A-Za-z0-9_-] is written as %XX, so the
// result holds no '/', no '.', no control byte and is never "." or "..".
// Encodings too long for a file name keep a readable prefix and end in '~' and
// the name's SHA-256, which '~' (always escaped otherwise) keeps apart from
// every short encoding.
#pragma once

#include <glib.h>

// Longest file name the registry writes, declaration suffix included.
inline constexpr gsize kRegistryMaxFileName = 255;

// Suffix of a declaration file; temporary files never end in it.
inline constexpr char kDeclarationSuffix[] = ".decl";

// The encoded stem of |name| (no suffix), at most kRegistryMaxFileName - 5 bytes.
gchar *registry_encode_name(const gchar *name);

// The file name of the declaration |name|: its stem and kDeclarationSuffix.
gchar *registry_declaration_file_name(const gchar *name);
