// The Key elements of a file by their names, the first of each kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include <xmlnode/xmlnode.h>

// An open table that needs no node of its own per key, at most half full.
class FirstKeys {
 public:
  // The earlier Key with the name of |key|, or NULL; remembers |key|.
  const XmlNode *add(const XmlNode *key) {
    const std::string_view name = key->body;
    const std::size_t hash = std::hash<std::string_view>{}(name);
    Slot *slot = find(hash, name);
    if (slot->key != nullptr) return slot->key;
    if (2 * (count_ + 1) > slots_.size()) {
      grow();
      slot = find(hash, name);
    }
    *slot = {hash, key};
    ++count_;
    return nullptr;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    const XmlNode *key = nullptr;
  };
  static constexpr std::size_t kFirstSize = 64;

  // The slot of |name|, or the empty one where it would go.
  Slot *find(std::size_t hash, std::string_view name) {
    if (slots_.empty()) slots_.resize(kFirstSize);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot &slot = slots_[i];
      if (slot.key == nullptr || (slot.hash == hash && name == slot.key->body)) return &slot;
    }
  }

  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
      if (slot.key == nullptr) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].key != nullptr) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};
