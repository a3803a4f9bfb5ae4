// What the passes that list a directory with the C library share: the
// listing's owner type, and the two entries every listing holds.
#pragma once

#include <dirent.h>

#include <glib.h>

#include <cstring>

G_DEFINE_AUTOPTR_CLEANUP_FUNC(DIR, closedir)

// Whether |name| is "." or "..", which name no file of the directory.
inline bool is_dot_or_dot_dot(const char *name) {
  return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}
