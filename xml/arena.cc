#include "xml/arena.h"

#include <cstddef>
#include <utility>

namespace {

// Under 64 KB with its header: freeing a chunk that large makes glibc's
// malloc consolidate its free lists, once per small file's tree.
constexpr gsize kBlockSize = gsize{60} * 1024;

// One block of the usual size kept for the next tree on this thread: a
// program that loads file after file (add mode, the validator) then asks
// malloc for no block per small file, a request large enough to make glibc's
// malloc consolidate the small chunks that the items of the file before
// left free.
struct SpareBlock {
  SpareBlock() = default;
  ~SpareBlock() { g_free(block); }
  SpareBlock(const SpareBlock &) = delete;
  SpareBlock &operator=(const SpareBlock &) = delete;
  void *block = nullptr;
};
thread_local SpareBlock spare;

}  // namespace

// A block's data follows its header, which keeps it aligned.
struct alignas(std::max_align_t) Arena::Block {
  Block *next;
  gsize size;  // of its data
  unsigned char *data() { return reinterpret_cast<unsigned char *>(this + 1); }
};

Arena::~Arena() {
  while (blocks_ != nullptr) {
    Block *next = blocks_->next;
    if (blocks_->size == kBlockSize && spare.block == nullptr) {
      spare.block = blocks_;
    } else {
      g_free(blocks_);
    }
    blocks_ = next;
  }
}

void *Arena::raw_from_new_block(gsize size) {
  if (size == 0) size = 1;
  // Large requests get a block of their own, so that the open block keeps
  // its room for the small ones. A block's data is aligned for anything.
  const bool large = size > kBlockSize / 4;
  const gsize data_size = large ? size : kBlockSize;
  Block *block = nullptr;
  if (data_size == kBlockSize && spare.block != nullptr) {
    block = static_cast<Block *>(spare.block);
    spare.block = nullptr;
  } else {
    block = static_cast<Block *>(g_malloc(sizeof(Block) + data_size));
  }
  block->size = data_size;
  if (large && blocks_ != nullptr) {
    block->next = blocks_->next;
    blocks_->next = block;
    return block->data();
  }
  block->next = blocks_;
  blocks_ = block;
  data_ = block->data();
  room_ = data_size;
  used_ = size;
  return data_;
}

gchar *Arena::keep(std::string &&text) {
  return kept_.emplace_back(std::move(text)).data();
}
