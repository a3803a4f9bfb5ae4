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

  // |size| bytes aligned for any object, zeroed.
  void *alloc(gsize size);
  gchar *strndup(const gchar *text, gsize length);
  gchar *strdup(const gchar *text);
  // Keeps |text| with the arena and returns its characters: a large string is
  // kept whole instead of copied.
  gchar *keep(std::string &&text);

 private:
  struct Block;
  // |size| bytes aligned for any object, not cleared: strings fill them.
  void *raw(gsize size);
  Block *blocks_ = nullptr;
  std::deque<std::string> kept_;  // never moves its elements
};
