// A bump allocator for one document tree: every node, string and list cell of
// a tree comes from it, and the whole tree is released at once.
#pragma once

#include <glib.h>

#include <deque>
#include <string>

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena &) = delete;
  Arena &operator=(const Arena &) = delete;

  // |size| bytes, zeroed, aligned for pointers: the tree's records hold
  // nothing wider, and a finer alignment than malloc's keeps nodes small.
  void *alloc(gsize size);
  // Strings are packed without alignment.
  gchar *strndup(const gchar *text, gsize length);
  gchar *strdup(const gchar *text);
  // Keeps |text| with the arena and returns its characters: a large string is
  // kept whole instead of copied.
  gchar *keep(std::string &&text);

 private:
  struct Block;
  // |size| bytes at a multiple of |align| (a power of two), not cleared.
  void *raw(gsize size, gsize align);
  Block *blocks_ = nullptr;
  std::deque<std::string> kept_;  // never moves its elements
};
