#include "declaration/declaration_reader.h"

#include <cstring>

#include <xmlnode/xmlnode.h>
#include "declaration/declaration_item.h"
#include "log/log_line.h"

namespace {

G_DEFINE_AUTOPTR_CLEANUP_FUNC(XmlNode, xmlnode_free)

bool named(const XmlNode *node, const char *name) {
  return strcmp(node->name, name) == 0;
}

bool is_unqualified(const XmlNode *node, const char *name) {
  return named(node, name) && node->qualifier == nullptr;
}

void replace(gchar **field, const gchar *value) {
  g_free(*field);
  *field = g_strdup(value);
}

bool read_key(const XmlNode *element, DeclarationItem *item) {
  for (GList *a = element->attributes; a != nullptr; a = a->next) {
    auto *attribute = static_cast<const XmlAttribute *>(a->data);
    if (strcmp(attribute->name, "NameSpace") == 0) {
      replace(&item->name_space, attribute->value);
    } else if (strcmp(attribute->name, "NiceName") == 0) {
      replace(&item->key_nice_name, attribute->value);
    } else {
      log_line(LogKind::kKeyAttribute, "Expected attribute \"%s\" or \"%s\", found %s", "NameSpace",
               "NiceName", attribute->name);
      return false;
    }
  }
  if (element->body == nullptr) {
    log_line(LogKind::kKeyWithoutBody, "\"key\" element has no body");
    return false;
  }
  replace(&item->key, element->body);
  return true;
}

bool read_value(const XmlNode *element, ValueType type, DeclarationItem *item) {
  item->value_type = type;
  replace(&item->value_text, element->body);
  if (element->attributes == nullptr) return true;
  // Only the first attribute counts; the others are not examined.
  auto *first = static_cast<const XmlAttribute *>(element->attributes->data);
  if (strcmp(first->name, "NiceName") != 0) {
    log_line(LogKind::kValueAttribute, "Expected attribute \"%s\", found %s", "NiceName",
             first->name);
    return false;
  }
  replace(&item->value_nice_name, first->value);
  return true;
}

// Tags are prepended here and put in order once the item is complete.
bool read_tag(const XmlNode *element, DeclarationItem *item) {
  if (element->attributes != nullptr) {
    auto *first = static_cast<const XmlAttribute *>(element->attributes->data);
    log_line(LogKind::kTagAttribute, "Unexpected attribute: %s", first->name);
    return false;
  }
  if (element->body == nullptr) {
    log_line(LogKind::kTagWithoutBody, "\"tag\" element has no body");
    return false;
  }
  item->tags = g_list_prepend(item->tags, g_strdup(element->body));
  return true;
}

bool read_element(const XmlNode *element, DeclarationItem *item) {
  static const struct {
    const char *name;
    ValueType type;
  } values[] = {
      {"String", VALUE_TYPE_STRING},
      {"Double", VALUE_TYPE_DOUBLE},
      {"Integer", VALUE_TYPE_INTEGER},
      {"Boolean", VALUE_TYPE_BOOLEAN},
  };
  if (named(element, "Key")) return read_key(element, item);
  for (const auto &value : values) {
    if (named(element, value.name)) return read_value(element, value.type, item);
  }
  if (named(element, "Tag")) return read_tag(element, item);
  log_line(LogKind::kUnexpectedElement, "Unexpected element: %s", element->name);
  return false;
}

// Reads one Item element into a new item, or logs and returns NULL.
DeclarationItem *read_item(const XmlNode *node) {
  if (!is_unqualified(node, "Item")) {
    log_line(LogKind::kUnexpectedItem, "Expected %s, found %s", "Item", node->name);
    return nullptr;
  }
  DeclarationItem *item = declaration_item_new();
  for (GList *child = node->children; child != nullptr; child = child->next) {
    if (!read_element(static_cast<const XmlNode *>(child->data), item)) {
      declaration_item_free(item);
      return nullptr;
    }
  }
  item->tags = g_list_reverse(item->tags);
  return item;
}

// Checks the whole tree; returns the items, or logs and returns FALSE.
bool read_tree(const XmlNode *root, GList **items) {
  if (!is_unqualified(root, "Declaration")) {
    log_line(LogKind::kUnexpectedRoot, "Expected %s, found %s", "Declaration", root->name);
    return false;
  }
  GList *reversed = nullptr;
  for (GList *child = root->children; child != nullptr; child = child->next) {
    DeclarationItem *item = read_item(static_cast<const XmlNode *>(child->data));
    if (item == nullptr) {
      declaration_items_free(reversed);
      return false;
    }
    reversed = g_list_prepend(reversed, item);
  }
  *items = g_list_reverse(reversed);
  return true;
}

}  // namespace

gboolean read_declaration_items(const gchar *path, GList **items) {
  *items = nullptr;
  g_autoptr(XmlNode) root = xmlnode_load_file(path);
  if (root == nullptr) {
    log_line(LogKind::kFileNotLoaded, "Failed to load file: %s", path);
    return FALSE;
  }
  if (!read_tree(root, items)) {
    log_line(LogKind::kFileNotParsed, "Failed to parse file: %s", path);
    return FALSE;
  }
  return TRUE;
}
