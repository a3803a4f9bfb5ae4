#include "key_table.h"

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

// Sets |field| to a copy of |text|, releasing what it held.
void replace(gchar **field, const gchar *text) {
  g_free(*field);
  *field = g_strdup(text);
}

// The key that an operation on an existing key names, or NULL. An operation
// without a key name is noted, so that adding the declaration is refused.
DeclarationKey *key_for_operation(EventDeclaration *declaration, const gchar *key) {
  if (declaration == nullptr) return nullptr;
  if (key == nullptr) {
    declaration->has_unnamed_key = TRUE;
    return nullptr;
  }
  return static_cast<DeclarationKey *>(g_hash_table_lookup(declaration->by_name, key));
}

// The key that a definition names, added at the end when it is new; a key
// defined again keeps its place.
DeclarationKey *key_for_definition(EventDeclaration *declaration, const gchar *key) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found != nullptr || key == nullptr || declaration == nullptr) return found;
  auto *added = g_new0(DeclarationKey, 1);
  added->name = g_strdup(key);
  added->tags = g_ptr_array_new_with_free_func(g_free);
  g_ptr_array_add(declaration->keys, added);
  g_hash_table_insert(declaration->by_name, added->name, added);
  return added;
}

// |value| as text: integers as printf's %d writes them, doubles as
// g_ascii_dtostr does (printf's %.17g in the C locale).
gchar *value_to_text(gconstpointer value, ValueType type) {
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN: return g_strdup_printf("%d", *static_cast<const gint32 *>(value));
    case VALUE_TYPE_DOUBLE: {
      gchar buffer[G_ASCII_DTOSTR_BUF_SIZE];
      return g_strdup(g_ascii_dtostr(buffer, sizeof buffer, *static_cast<const double *>(value)));
    }
    case VALUE_TYPE_STRING: return g_strdup(static_cast<const gchar *>(value));
    case VALUE_TYPE_NONE: break;
  }
  return nullptr;
}

}  // namespace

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
  // The table borrows the names of the keys: it goes first.
  g_hash_table_unref(declaration->by_name);
  g_ptr_array_unref(declaration->keys);
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key,
                                   ValueType type) {
  DeclarationKey *found = key_for_definition(declaration, key);
  if (found == nullptr) return FALSE;
  found->type = type;
  replace(&found->value, nullptr);
  return TRUE;
}

gboolean event_declaration_add_key_value(EventDeclaration *declaration, const gchar *key,
                                         gconstpointer value, ValueType type) {
  if (value == nullptr || type == VALUE_TYPE_NONE) {
    key_for_operation(declaration, key);  // still notes an absent key name
    return FALSE;
  }
  DeclarationKey *found = key_for_definition(declaration, key);
  if (found == nullptr) return FALSE;
  found->type = type;
  g_free(found->value);
  found->value = value_to_text(value, type);
  return TRUE;
}

gboolean event_declaration_set_nice_names(EventDeclaration *declaration, const gchar *key,
                                          const gchar *key_nice_name,
                                          const gchar *value_nice_name) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found == nullptr) return FALSE;
  replace(&found->key_nice_name, key_nice_name);
  replace(&found->value_nice_name, value_nice_name);
  return TRUE;
}

gboolean event_declaration_set_name_space(EventDeclaration *declaration, const gchar *key,
                                          const gchar *name_space) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found == nullptr) return FALSE;
  replace(&found->name_space, name_space);
  return TRUE;
}

gboolean event_declaration_add_key_tag(EventDeclaration *declaration, const gchar *key,
                                       const gchar *tag) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found == nullptr || tag == nullptr) return FALSE;
  g_ptr_array_add(found->tags, g_strdup(tag));
  return TRUE;
}

}  // extern "C"
