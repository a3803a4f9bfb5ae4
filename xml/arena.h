// A bump allocator for one document tree: every node, string and list cell of
// a tree comes from it, and the whole tree is released at once.
#pragma once

#include <glib.h>

#include <cstring>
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
  void *alloc(gsize size) { return memset(raw(size, alignof(void *)), 0, size); }
  // Strings are packed without alignment.
  gchar *strndup(const gchar *text, gsize length) {
    auto *copy = static_cast<gchar *>(raw(length + 1, 1));
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
  }
  gchar *strdup(const gchar *text) { return strndup(text, strlen(text)); }
  // Keeps |text| with the arena and returns its characters: a large string is
  // kept whole instead of copied.
  gchar *keep(std::string &&text);

 private:
  struct Block;
  // |size| bytes at a multiple of |align| (a power of two), not cleared:
  // from the open block while it has room (inline, the common case), else
  // from a new block.
  void *raw(gsize size, gsize align) {
    const gsize start = (used_ + align - 1) & ~(align - 1);
    if (start <= room_ && room_ - start >= size) {
      used_ = start + size;
      return data_ + start;
    }
    return raw_from_new_block(size);
  }
  void *raw_from_new_block(gsize size);
  Block *blocks_ = nullptr;
  // The open block: its data, its size and how much of it is used.
  unsigned char *data_ = nullptr;
  gsize room_ = 0;
  gsize used_ = 0;
  std::deque<std::string> kept_;  // never moves its elements
};
