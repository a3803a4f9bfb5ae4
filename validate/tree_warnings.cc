#include "validate/tree_warnings.h"

#include <glib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "declaration/declaration_format.h"
#include "validate/number_check.h"
#include "validate/quote.h"

namespace {

template <std::size_t kSize>
bool named(const XmlNode *node, const char (&name)[kSize]) {
  return is_name(node->name, name);
}

constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";

const XmlAttribute *attribute_of(GList *cell) {
  return static_cast<const XmlAttribute *>(cell->data);
}

const XmlNode *node_of(GList *cell) {
  return static_cast<const XmlNode *>(cell->data);
}

// What an element of an Item is, told once from its name: the reader found
// no error in the Item, so it is one of these.
enum class ElementKind : std::uint8_t { kKey, kValue, kTag };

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

}  // namespace

guint32 TreeWarnings::line_of(const XmlNode *node) const {
  return facts_.line(DocumentFacts::of(node).start);
}

// A warning on the element |node|: its start tag.
template <Message kMessage, typename... Args>
void TreeWarnings::warn(const XmlNode *node, Args... args) {
  const XmlSpan tag = start_tag(facts_, node);
  out_->push_back(message_diagnostic<kMessage>(tag.from, tag, args...));
}

// A warning on the text of the element |node|: shown at the element, about
// its body.
template <Message kMessage, typename... Args>
void TreeWarnings::warn_on_text(const XmlNode *node, Args... args) {
  out_->push_back(
      message_diagnostic<kMessage>(start_tag(facts_, node).from, body(facts_, node), args...));
}

// Attributes and text of Declaration and Item, which add mode never reads.
// Attributes a schema reference needs are left alone: xmlns ones (which never
// reach the tree, but a tree from elsewhere might hold them) and those in the
// XML Schema instance namespace, known by its URI whatever the prefix.
void TreeWarnings::warn_unread_parts(const XmlNode *node) {
  for (GList *a = node->attributes; a != nullptr; a = a->next) {
    const XmlAttribute *attribute = attribute_of(a);
    const char *uri = facts_.attribute_namespace(attribute);
    if (strcmp(attribute->name, "xmlns") == 0 || g_str_has_prefix(attribute->name, "xmlns:") ||
        (uri != nullptr && strcmp(uri, kSchemaInstance) == 0))
      continue;
    // Why it may look read: "xsi:" bound to another URI.
    if (uri != nullptr && g_str_has_prefix(attribute->name, "xsi:")) {
      warn<Message::kIgnoredForeignXsiAttribute>(node, attribute->name, node->name,
                                                 quoted(uri).c_str());
    } else {
      warn<Message::kIgnoredAttribute>(node, attribute->name, node->name);
    }
  }
  if (node->body != nullptr) {
    warn<Message::kIgnoredText>(node, node->name, quoted(node->body).c_str());
  }
}

void TreeWarnings::warn_children(const XmlNode *element) {
  for (GList *c = element->children; c != nullptr; c = c->next) {
    const XmlNode *child = node_of(c);
    warn<Message::kIgnoredChild>(child, child->name, element->name);
  }
}

void TreeWarnings::check_value_text(const XmlNode *value, ValueType type) {
  if (value->body == nullptr || type == VALUE_TYPE_STRING) return;
  std::optional<NumberFinding> finding =
      type == VALUE_TYPE_DOUBLE ? check_double_text(value->body)
                                : check_integer_text(value->body, type == VALUE_TYPE_BOOLEAN);
  if (finding) {
    out_->push_back({start_tag(facts_, value).from, body(facts_, value), finding->code,
                     std::move(finding->message)});
  }
}

void TreeWarnings::declaration(const XmlNode *root) {
  warn_unread_parts(root);
  if (root->children == nullptr) warn<Message::kNoItem>(root);
}

void TreeWarnings::item(const XmlNode *item) {
  warn_unread_parts(item);
  const XmlNode *key = nullptr;
  const XmlNode *value = nullptr;
  ValueType value_type = VALUE_TYPE_NONE;
  TagSet tags;
  for (GList *c = item->children; c != nullptr; c = c->next) {
    const XmlNode *element = node_of(c);
    if (element->qualifier != nullptr) {
      warn<Message::kNamespacedElement>(element, element->name, quoted(element->qualifier).c_str(),
                                        element->name);
    }
    warn_children(element);
    ValueType type = VALUE_TYPE_NONE;
    ElementKind kind = ElementKind::kValue;
    if (named(element, kKeyElement)) {
      kind = ElementKind::kKey;
    } else if (named(element, kTagElement)) {
      kind = ElementKind::kTag;
    } else {
      type = value_type_of_element(element->name);
    }
    // White space the file protects, which the XML node library may trim. A
    // number reads the same without it.
    if ((kind != ElementKind::kValue || type == VALUE_TYPE_STRING) &&
        DocumentFacts::of(element).trimmed_protected_space) {
      if (element->body != nullptr) {
        warn_on_text<Message::kProtectedSpaceTrimmed>(element, element->name,
                                                      quoted(element->body).c_str());
      } else {
        warn_on_text<Message::kProtectedSpaceLeavesNoText>(element, element->name);
      }
    }
    if (kind == ElementKind::kKey) {
      if (key != nullptr) {
        warn<Message::kKeyReplaced>(element, quoted(element->body).c_str(),
                                    quoted(key->body).c_str(), line_of(key));
      }
      key = element;
    } else if (kind == ElementKind::kValue) {
      if (value != nullptr) {
        warn<Message::kValueReplaced>(element, element->name, value->name, line_of(value));
      }
      value = element;
      value_type = type;
      GList *first = element->attributes;
      for (GList *a = first != nullptr ? first->next : nullptr; a != nullptr; a = a->next) {
        warn<Message::kIgnoredLaterAttribute>(element, attribute_of(a)->name, element->name);
      }
    } else if (element->body == nullptr) {
      // Not so in an Item the reader read to its end: every Tag has a body.
    } else if (const XmlNode *earlier = tags.add(element)) {
      warn<Message::kDuplicateTag>(element, quoted(element->body).c_str(), line_of(earlier));
    }
  }
  if (value != nullptr) check_value_text(value, value_type);
  if (key == nullptr) {
    warn<Message::kItemWithoutKey>(item);
    return;
  }
  if (const XmlNode *earlier = keys_.add(key)) {
    warn<Message::kDuplicateKey>(key, quoted(key->body).c_str(), line_of(earlier));
  }
}
