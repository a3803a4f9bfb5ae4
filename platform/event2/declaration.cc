#include "declaration.h"

#include <cstring>

namespace {

void key_free(gpointer data) {
  auto *key = static_cast<DeclarationKey *>(data);
  g_free(key->name);
  g_free(key->value);
  g_free(key->key_nice_name);
  g_free(key->value_nice_name);
  g_free(key->name_space);
  g_ptr_array_unref(key->tags);
  g_free(key);
}

DeclarationKey *find_key(EventDeclaration *declaration, const gchar *key) {
  if (declaration == nullptr) return nullptr;
  if (key == nullptr) {
    declaration->has_unnamed_key = TRUE;
    return nullptr;
  }
  return static_cast<DeclarationKey *>(g_hash_table_lookup(declaration->by_name, key));
}

// Finds |key| or adds it at the end; a key declared again keeps its place.
DeclarationKey *find_or_add_key(EventDeclaration *declaration, const gchar *key) {
  DeclarationKey *found = find_key(declaration, key);
  if (found != nullptr || key == nullptr || declaration == nullptr) return found;
  found = g_new0(DeclarationKey, 1);
  found->name = g_strdup(key);
  found->tags = g_ptr_array_new_with_free_func(g_free);
  g_ptr_array_add(declaration->keys, found);
  g_hash_table_insert(declaration->by_name, found->name, found);
  return found;
}

gchar *value_to_text(gconstpointer value, ValueType type) {
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN:
      return g_strdup_printf("%" G_GINT32_FORMAT, *static_cast<const gint32 *>(value));
    case VALUE_TYPE_DOUBLE: {
      gchar buffer[G_ASCII_DTOSTR_BUF_SIZE];
      return g_strdup(g_ascii_dtostr(buffer, sizeof buffer, *static_cast<const double *>(value)));
    }
    case VALUE_TYPE_STRING:
      return g_strdup(static_cast<const gchar *>(value));
    case VALUE_TYPE_NONE:
      break;
  }
  return nullptr;
}

void replace(gchar **field, const gchar *value) {
  g_free(*field);
  *field = g_strdup(value);
}

void set_optional(GKeyFile *file, const gchar *group, const gchar *field, const gchar *value) {
  if (value != nullptr) g_key_file_set_string(file, group, field, value);
}

}  // namespace

const gchar *value_type_name(ValueType type) {
  switch (type) {
    case VALUE_TYPE_NONE: return "none";
    case VALUE_TYPE_INTEGER: return "integer";
    case VALUE_TYPE_BOOLEAN: return "boolean";
    case VALUE_TYPE_DOUBLE: return "double";
    case VALUE_TYPE_STRING: return "string";
  }
  return "unknown";
}

gchar *declaration_to_text(const EventDeclaration *declaration, const gchar *name,
                           const gchar *producer_name, gsize *length) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  const gchar *head = "Declaration";
  if (g_utf8_validate(name, -1, nullptr)) {
    g_key_file_set_string(file, head, "Name", name);
  } else {
    // Key files hold UTF-8 text; other bytes are kept as C escapes.
    g_autofree gchar *escaped = g_strescape(name, nullptr);
    g_key_file_set_string(file, head, "EscapedName", escaped);
  }
  g_key_file_set_string(file, head, "Producer", producer_name);
  g_key_file_set_integer(file, head, "Flags", declaration->flags);
  g_key_file_set_integer(file, head, "Keys", static_cast<gint>(declaration->keys->len));

  for (guint i = 0; i < declaration->keys->len; ++i) {
    auto *key = static_cast<const DeclarationKey *>(g_ptr_array_index(declaration->keys, i));
    g_autofree gchar *group = g_strdup_printf("Key %u", i + 1);
    g_key_file_set_string(file, group, "Name", key->name);
    g_key_file_set_string(file, group, "Type", value_type_name(key->type));
    set_optional(file, group, "Value", key->value);
    set_optional(file, group, "KeyNiceName", key->key_nice_name);
    set_optional(file, group, "ValueNiceName", key->value_nice_name);
    set_optional(file, group, "NameSpace", key->name_space);
    if (key->tags->len > 0) {
      g_key_file_set_string_list(file, group, "Tags",
                                 reinterpret_cast<const gchar *const *>(key->tags->pdata),
                                 key->tags->len);
    }
  }
  return g_key_file_to_data(file, length, nullptr);
}

extern "C" {

EventDeclaration *event_declaration_new(gint flags) {
  auto *declaration = g_new0(EventDeclaration, 1);
  declaration->flags = flags;
  declaration->keys = g_ptr_array_new_with_free_func(key_free);
  declaration->by_name = g_hash_table_new(g_str_hash, g_str_equal);
  return declaration;
}

void event_declaration_free(EventDeclaration *declaration) {
  if (declaration == nullptr) return;
  g_hash_table_unref(declaration->by_name);
  g_ptr_array_unref(declaration->keys);
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key,
                                   ValueType type) {
  DeclarationKey *found = find_or_add_key(declaration, key);
  if (found == nullptr) return FALSE;
  found->type = type;
  replace(&found->value, nullptr);
  return TRUE;
}

gboolean event_declaration_add_key_value(EventDeclaration *declaration, const gchar *key,
                                         gconstpointer value, ValueType type) {
  if (value == nullptr || type == VALUE_TYPE_NONE) {
    find_key(declaration, key);  // still notes an absent key name
    return FALSE;
  }
  DeclarationKey *found = find_or_add_key(declaration, key);
  if (found == nullptr) return FALSE;
  found->type = type;
  g_free(found->value);
  found->value = value_to_text(value, type);
  return TRUE;
}

gboolean event_declaration_set_nice_names(EventDeclaration *declaration, const gchar *key,
                                          const gchar *key_nice_name,
                                          const gchar *value_nice_name) {
  DeclarationKey *found = find_key(declaration, key);
  if (found == nullptr) return FALSE;
  replace(&found->key_nice_name, key_nice_name);
  replace(&found->value_nice_name, value_nice_name);
  return TRUE;
}

gboolean event_declaration_set_name_space(EventDeclaration *declaration, const gchar *key,
                                          const gchar *name_space) {
  DeclarationKey *found = find_key(declaration, key);
  if (found == nullptr) return FALSE;
  replace(&found->name_space, name_space);
  return TRUE;
}

gboolean event_declaration_add_key_tag(EventDeclaration *declaration, const gchar *key,
                                       const gchar *tag) {
  DeclarationKey *found = find_key(declaration, key);
  if (found == nullptr || tag == nullptr) return FALSE;
  g_ptr_array_add(found->tags, g_strdup(tag));
  return TRUE;
}

}  // extern "C"
