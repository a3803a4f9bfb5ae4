// A bump allocator for one document tree: every node, string and list cell of
// a tree comes from it, and the whole tree is released at once.
#pragma once

#include <glib.h>

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena &) = delete;
  Arena &operator=(const Arena &) = delete;

  // |size| bytes aligned for any object, zeroed.
  void *alloc(gsize size);
  gchar *strndup(const gchar *text, gsize length);
  gchar *strdup(const gchar *text);
  // Takes a g_malloc'd block, released with the arena.
  void adopt(gpointer block);

 private:
  struct Block;
  Block *blocks_ = nullptr;
  GSList *adopted_ = nullptr;
};
