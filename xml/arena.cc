#include "xml/arena.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

constexpr gsize kBlockSize = gsize{64} * 1024;
constexpr gsize kAlign = alignof(std::max_align_t);

gsize aligned(gsize size) {
  return (size + kAlign - 1) & ~(kAlign - 1);
}

}  // namespace

// A block's data follows its header, which keeps it aligned.
struct alignas(std::max_align_t) Arena::Block {
  Block *next;
  gsize used;
  gsize size;
  unsigned char *data() { return reinterpret_cast<unsigned char *>(this + 1); }
};

Arena::~Arena() {
  while (blocks_ != nullptr) {
    Block *next = blocks_->next;
    g_free(blocks_);
    blocks_ = next;
  }
}

void *Arena::alloc(gsize size) {
  return memset(raw(size), 0, size);
}

void *Arena::raw(gsize size) {
  size = aligned(size == 0 ? 1 : size);
  if (blocks_ == nullptr || blocks_->size - blocks_->used < size) {
    // Large requests get a block of their own, so that the open block keeps
    // its room for the small ones.
    gsize data_size = size > kBlockSize / 4 ? size : kBlockSize;
    auto *block = static_cast<Block *>(g_malloc(sizeof(Block) + data_size));
    block->used = 0;
    block->size = data_size;
    if (size > kBlockSize / 4 && blocks_ != nullptr) {
      block->next = blocks_->next;
      blocks_->next = block;
    } else {
      block->next = blocks_;
      blocks_ = block;
    }
    block->used = size;
    return block->data();
  }
  void *p = blocks_->data() + blocks_->used;
  blocks_->used += size;
  return p;
}

gchar *Arena::strndup(const gchar *text, gsize length) {
  auto *copy = static_cast<gchar *>(raw(length + 1));
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

gchar *Arena::strdup(const gchar *text) {
  return strndup(text, strlen(text));
}

gchar *Arena::keep(std::string &&text) {
  return kept_.emplace_back(std::move(text)).data();
}
