#include "xml/arena.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

constexpr gsize kBlockSize = gsize{64} * 1024;
constexpr gsize kRecordAlign = alignof(void *);

gsize aligned(gsize offset, gsize align) {
  return (offset + align - 1) & ~(align - 1);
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
  return memset(raw(size, kRecordAlign), 0, size);
}

void *Arena::raw(gsize size, gsize align) {
  if (size == 0) size = 1;
  if (blocks_ != nullptr) {
    const gsize start = aligned(blocks_->used, align);
    if (start <= blocks_->size && blocks_->size - start >= size) {
      blocks_->used = start + size;
      return blocks_->data() + start;
    }
  }
  // Large requests get a block of their own, so that the open block keeps
  // its room for the small ones. A block's data is aligned for anything.
  const bool large = size > kBlockSize / 4;
  const gsize data_size = large ? size : kBlockSize;
  auto *block = static_cast<Block *>(g_malloc(sizeof(Block) + data_size));
  block->used = size;
  block->size = data_size;
  if (large && blocks_ != nullptr) {
    block->next = blocks_->next;
    blocks_->next = block;
  } else {
    block->next = blocks_;
    blocks_ = block;
  }
  return block->data();
}

gchar *Arena::strndup(const gchar *text, gsize length) {
  auto *copy = static_cast<gchar *>(raw(length + 1, 1));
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
