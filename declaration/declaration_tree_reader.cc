#include "declaration/declaration_tree_reader.h"

#include "declaration/declaration_format.h"
#include "declaration/declaration_item.h"

namespace {

// One walk over a tree: who is told, and whether to stop.
struct Walk {
  DeclarationWalk *told;
  bool failed = false;
  bool stopped = false;
};

// Hands a problem of |kKind| at |node| to the walk's handler, its message
// the kind's line with |args|.
template <LogKind kKind, typename... Args>
void report(Walk *walk, const XmlNode *node, Args... args) {
  static_assert(code_of(kKind).any, "the validator reports each problem the reader finds");
  g_autofree gchar *text = log_kind_text<kKind>(args...);
  const DeclarationProblem problem{kKind, text, node};
  walk->failed = true;
  if (!walk->told->problem(problem)) walk->stopped = true;
}

template <gsize N>
bool named(const XmlNode *node, const char (&name)[N]) {
  return is_name(node->name, name);
}

template <gsize N>
bool is_unqualified(const XmlNode *node, const char (&name)[N]) {
  return named(node, name) && node->qualifier == nullptr;
}

// Sets a field of |item| to a copy of |value|, releasing what it held; a walk
// that only checks has no item to fill.
void replace(DeclarationItem *item, gchar *DeclarationItem::*field, const gchar *value) {
  if (item == nullptr) return;
  g_free(item->*field);
  item->*field = g_strdup(value);
}

bool read_key(Walk *walk, const XmlNode *element, DeclarationItem *item) {
  for (GList *a = element->attributes; a != nullptr; a = a->next) {
    auto *attribute = static_cast<const XmlAttribute *>(a->data);
    if (is_name(attribute->name, kNameSpaceAttribute)) {
      replace(item, &DeclarationItem::name_space, attribute->value);
    } else if (is_name(attribute->name, kNiceNameAttribute)) {
      replace(item, &DeclarationItem::key_nice_name, attribute->value);
    } else {
      report<LogKind::kKeyAttribute>(walk, element, attribute->name);
      return false;
    }
  }
  if (element->body == nullptr) {
    report<LogKind::kKeyWithoutBody>(walk, element);
    return false;
  }
  replace(item, &DeclarationItem::key, element->body);
  return true;
}

bool read_value(Walk *walk, const XmlNode *element, ValueType type, DeclarationItem *item) {
  if (item != nullptr) item->value_type = type;
  replace(item, &DeclarationItem::value_text, element->body);
  if (element->attributes == nullptr) return true;
  // Only the first attribute counts; the others are not examined.
  auto *first = static_cast<const XmlAttribute *>(element->attributes->data);
  if (!is_name(first->name, kNiceNameAttribute)) {
    report<LogKind::kValueAttribute>(walk, element, first->name);
    return false;
  }
  replace(item, &DeclarationItem::value_nice_name, first->value);
  return true;
}

// Tags are prepended here and put in order once the item is complete.
bool read_tag(Walk *walk, const XmlNode *element, DeclarationItem *item) {
  if (element->attributes != nullptr) {
    auto *first = static_cast<const XmlAttribute *>(element->attributes->data);
    report<LogKind::kTagAttribute>(walk, element, first->name);
    return false;
  }
  if (element->body == nullptr) {
    report<LogKind::kTagWithoutBody>(walk, element);
    return false;
  }
  if (item != nullptr) item->tags = g_list_prepend(item->tags, g_strdup(element->body));
  return true;
}

bool read_element(Walk *walk, const XmlNode *element, DeclarationItem *item) {
  // The names are distinct, so the order of the tests is free: the most
  // frequent elements first.
  if (named(element, kKeyElement)) return read_key(walk, element, item);
  if (named(element, kTagElement)) return read_tag(walk, element, item);
  const ValueType type = value_type_of_element(element->name);
  if (type != VALUE_TYPE_NONE) return read_value(walk, element, type, item);
  report<LogKind::kUnexpectedElement>(walk, element, element->name);
  return false;
}

// Checks one Item element and, when |items| is given, prepends its item to
// it. Returns false when it reported a problem.
bool read_item(Walk *walk, const XmlNode *node, GList **items) {
  if (!is_unqualified(node, kItemElement)) {
    report<LogKind::kWrongChild>(walk, node, node->name);
    return false;
  }
  DeclarationItem *item = items != nullptr ? declaration_item_new() : nullptr;
  for (GList *child = node->children; child != nullptr; child = child->next) {
    if (!read_element(walk, static_cast<const XmlNode *>(child->data), item)) {
      declaration_item_free(item);
      return false;
    }
  }
  if (item != nullptr) {
    item->tags = g_list_reverse(item->tags);
    *items = g_list_prepend(*items, item);
  }
  walk->told->item(node);
  return true;
}

}  // namespace

gboolean read_declaration_tree(const XmlNode *root, DeclarationWalk *told, GList **items) {
  if (items != nullptr) *items = nullptr;
  Walk walk{told};
  if (!is_unqualified(root, kDeclarationElement)) {
    report<LogKind::kWrongRoot>(&walk, root, root->name);
    return FALSE;
  }
  told->declaration(root);
  // Items are kept only while no problem has been found: after one, the walk
  // only checks.
  GList *reversed = nullptr;
  for (GList *child = root->children; child != nullptr && !walk.stopped; child = child->next) {
    const bool keep = items != nullptr && !walk.failed;
    read_item(&walk, static_cast<const XmlNode *>(child->data), keep ? &reversed : nullptr);
  }
  if (walk.failed || items == nullptr) {
    declaration_items_free(reversed);
    return walk.failed ? FALSE : TRUE;
  }
  *items = g_list_reverse(reversed);
  return TRUE;
}
