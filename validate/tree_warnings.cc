#include "validate/tree_warnings.h"

#include <glib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "declaration/declaration_format.h"
#include "validate/number_check.h"
#include "validate/quote.h"

namespace {

// The Key elements of a file by their names, the first of each name kept:
// an open table that needs no node of its own per key, at most half full.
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

struct Walk {
  const XmlNode *root;
  const FaultyNodes &faulty;
  std::vector<Diagnostic> *out;
  // Key name → the Key element that first declared it in this file.
  FirstKeys keys;
};

template <Code kCode, typename... Args>
void warn(Walk *walk, const XmlNode *node, Args... args) {
  walk->out->push_back(
      {xml_node_position(node), kCode, warning_message<kCode>(args...), Severity::kWarning, node});
}

guint32 line_of(const XmlNode *node) {
  return xml_node_position(node).line;
}

template <std::size_t kSize>
bool named(const XmlNode *node, const char (&name)[kSize]) {
  return is_name(node->name, name);
}

constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";

// Attributes a schema reference needs: those in the XML Schema instance
// namespace, known by its URI whatever the prefix. Namespace declarations
// never reach the tree, but a tree from elsewhere might hold them.
bool is_schema_attribute(const XmlAttribute *attribute) {
  const char *uri = xml_attribute_namespace(attribute);
  return strcmp(attribute->name, "xmlns") == 0 || g_str_has_prefix(attribute->name, "xmlns:") ||
         (uri != nullptr && strcmp(uri, kSchemaInstance) == 0);
}

const XmlAttribute *attribute_of(GList *cell) {
  return static_cast<const XmlAttribute *>(cell->data);
}

// Why an ignored attribute may look read: "xsi:" bound to another URI.
std::string namespace_note(const XmlAttribute *attribute) {
  const char *uri = xml_attribute_namespace(attribute);
  if (uri == nullptr || !g_str_has_prefix(attribute->name, "xsi:")) return "";
  return std::string(" (its prefix is bound to ") + quoted(uri) +
         ", not to the XML Schema instance namespace)";
}

const XmlNode *node_of(GList *cell) {
  return static_cast<const XmlNode *>(cell->data);
}

// Attributes and text of Declaration and Item, which add mode never reads.
void warn_unread_parts(Walk *walk, const XmlNode *node) {
  for (GList *a = node->attributes; a != nullptr; a = a->next) {
    const XmlAttribute *attribute = attribute_of(a);
    if (is_schema_attribute(attribute)) continue;
    warn<Code::kIgnoredAttribute>(walk, node, attribute->name, node->name,
                                  namespace_note(attribute).c_str());
  }
  if (node->body != nullptr) {
    warn<Code::kIgnoredText>(walk, node, node->name, quoted(node->body).c_str());
  }
}

void warn_children(Walk *walk, const XmlNode *element) {
  for (GList *c = element->children; c != nullptr; c = c->next) {
    const XmlNode *child = node_of(c);
    warn<Code::kIgnoredChild>(walk, child, child->name, element->name);
  }
}

// What an element of an Item is, told once from its name: the reader found
// no error in the Item, so it is one of these.
enum class ElementKind : std::uint8_t { kKey, kValue, kTag };

// White space the file protects, which add mode trims all the same. A number
// reads the same without it.
void check_trimmed_space(Walk *walk, const XmlNode *element, ElementKind kind, ValueType type) {
  if (kind == ElementKind::kValue && type != VALUE_TYPE_STRING) return;
  if (!xml_tree_trimmed_protected_space(walk->root, element)) return;
  const std::string reading = element->body != nullptr ? quoted(element->body) : "no text";
  warn<Code::kProtectedSpaceTrimmed>(walk, element, element->name, reading.c_str());
}

void check_value_text(Walk *walk, const XmlNode *value, ValueType type) {
  if (value->body == nullptr || type == VALUE_TYPE_STRING) return;
  std::optional<NumberFinding> finding =
      type == VALUE_TYPE_DOUBLE ? check_double_text(value->body)
                                : check_integer_text(value->body, type == VALUE_TYPE_BOOLEAN);
  if (finding) {
    walk->out->push_back({xml_node_position(value), finding->code, std::move(finding->message),
                          Severity::kWarning, value});
  }
}

// The tags of one Item so far. Most Items have a few, looked up in a row; a
// table takes over for the rare Item with many.
class TagSet {
 public:
  // The earlier Tag with the same text as |tag|, or NULL; remembers |tag|.
  const XmlNode *add(const XmlNode *tag) {
    const std::string_view text = tag->body;
    if (table_.empty()) {
      for (const XmlNode *earlier : few()) {
        if (text == earlier->body) return earlier;
      }
      if (few_count_ < kFew) {
        few_storage_[few_count_++] = tag;
        return nullptr;
      }
      for (const XmlNode *earlier : few()) table_.emplace(earlier->body, earlier);
    }
    auto [earlier, added] = table_.try_emplace(text, tag);
    return added ? nullptr : earlier->second;
  }

 private:
  static constexpr std::size_t kFew = 16;
  // Held in the set itself: an Item's few tags cost no allocation.
  std::array<const XmlNode *, kFew> few_storage_{};
  std::size_t few_count_ = 0;
  std::span<const XmlNode *const> few() const { return {few_storage_.data(), few_count_}; }
  std::unordered_map<std::string_view, const XmlNode *> table_;
};

// One Item's elements; the reader found no error in it.
void check_item(Walk *walk, const XmlNode *item) {
  warn_unread_parts(walk, item);
  const XmlNode *key = nullptr;
  const XmlNode *value = nullptr;
  ValueType value_type = VALUE_TYPE_NONE;
  TagSet tags;
  for (GList *c = item->children; c != nullptr; c = c->next) {
    const XmlNode *element = node_of(c);
    if (element->qualifier != nullptr) {
      warn<Code::kNamespacedElement>(walk, element, element->name,
                                     quoted(element->qualifier).c_str(), element->name);
    }
    warn_children(walk, element);
    ValueType type = VALUE_TYPE_NONE;
    ElementKind kind = ElementKind::kValue;
    if (named(element, kKeyElement)) {
      kind = ElementKind::kKey;
    } else if (named(element, kTagElement)) {
      kind = ElementKind::kTag;
    } else {
      type = value_type_of_element(element->name);
    }
    check_trimmed_space(walk, element, kind, type);
    if (kind == ElementKind::kKey) {
      if (key != nullptr) {
        warn<Code::kKeyReplaced>(walk, element, quoted(element->body).c_str(),
                                 quoted(key->body).c_str(), line_of(key));
      }
      key = element;
    } else if (kind == ElementKind::kValue) {
      if (value != nullptr) {
        warn<Code::kValueReplaced>(walk, element, element->name, value->name, line_of(value));
      }
      value = element;
      value_type = type;
      GList *first = element->attributes;
      for (GList *a = first != nullptr ? first->next : nullptr; a != nullptr; a = a->next) {
        warn<Code::kIgnoredAttribute>(walk, element, attribute_of(a)->name, element->name,
                                      ": only the first attribute, NiceName, is read");
      }
    } else {
      if (const XmlNode *earlier = tags.add(element)) {
        warn<Code::kDuplicateTag>(walk, element, quoted(element->body).c_str(), line_of(earlier));
      }
    }
  }
  if (value != nullptr) check_value_text(walk, value, value_type);
  if (key == nullptr) {
    warn<Code::kItemWithoutKey>(walk, item);
    return;
  }
  if (const XmlNode *earlier = walk->keys.add(key)) {
    warn<Code::kDuplicateKey>(walk, key, quoted(key->body).c_str(), line_of(earlier));
  }
}

bool has_fault(const Walk &walk, const XmlNode *item) {
  if (walk.faulty.empty()) return false;  // the common case: no error at all
  if (walk.faulty.contains(item)) return true;
  for (GList *c = item->children; c != nullptr; c = c->next) {
    if (walk.faulty.contains(node_of(c))) return true;
  }
  return false;
}

}  // namespace

void collect_tree_warnings(const XmlNode *root, const FaultyNodes &faulty,
                           std::vector<Diagnostic> *out) {
  if (faulty.contains(root)) return;
  Walk walk{root, faulty, out, {}};
  warn_unread_parts(&walk, root);
  if (root->children == nullptr) {
    warn<Code::kNoItem>(&walk, root);
  }
  for (GList *c = root->children; c != nullptr; c = c->next) {
    if (!has_fault(walk, node_of(c))) check_item(&walk, node_of(c));
  }
}
