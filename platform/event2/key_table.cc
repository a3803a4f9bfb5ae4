#include "key_table.h"

#include <charconv>
#include <cstring>

namespace {

// Strings of a typical declaration fit in one block.
constexpr gsize kChunkBlock = 2048;
// Room for the keys and tags of a typical declaration before the arrays grow.
constexpr guint kTypicalKeys = 32;
// Declarations with fewer keys are searched in order; from this many on, a
// name table finds them.
constexpr guint kIndexedKeys = 32;

const gchar *copy(EventDeclaration *declaration, const gchar *text) {
  return text != nullptr ? g_string_chunk_insert(declaration->strings, text) : nullptr;
}

DeclarationKey *key_at(EventDeclaration *declaration, guint index) {
  return &g_array_index(declaration->keys, DeclarationKey, index);
}

// The key named |key|, or NULL.
DeclarationKey *lookup_key(EventDeclaration *declaration, const gchar *key) {
  if (declaration->last != 0) {
    DeclarationKey *last = key_at(declaration, declaration->last - 1);
    if (strcmp(last->name, key) == 0) return last;
  }
  guint found = 0;
  if (declaration->by_name != nullptr) {
    found = GPOINTER_TO_UINT(g_hash_table_lookup(declaration->by_name, key));
  } else {
    for (guint i = 0; i < declaration->keys->len && found == 0; ++i) {
      if (strcmp(key_at(declaration, i)->name, key) == 0) found = i + 1;
    }
  }
  if (found == 0) return nullptr;
  declaration->last = found;
  return key_at(declaration, found - 1);
}

// The key that an operation on an existing key names, or NULL. An operation
// without a key name is noted, so that adding the declaration is refused; the
// key found is remembered, since the next operation most likely names it too.
// The key is valid until the next key is added.
DeclarationKey *key_for_operation(EventDeclaration *declaration, const gchar *key) {
  if (declaration == nullptr) return nullptr;
  if (key == nullptr) {
    declaration->has_unnamed_key = TRUE;
    return nullptr;
  }
  return lookup_key(declaration, key);
}

// Keeps the name table of a declaration with many keys: made when the keys
// reach kIndexedKeys, then added to with each new key.
void index_keys(EventDeclaration *declaration) {
  const guint count = declaration->keys->len;
  if (count < kIndexedKeys) return;
  guint first = count - 1;
  if (declaration->by_name == nullptr) {
    declaration->by_name = g_hash_table_new(g_str_hash, g_str_equal);
    first = 0;
  }
  for (guint i = first; i < count; ++i) {
    g_hash_table_insert(declaration->by_name, const_cast<gchar *>(key_at(declaration, i)->name),
                        GUINT_TO_POINTER(i + 1));
  }
}

// The key that a definition names, added at the end when it is new; a key
// defined again keeps its place.
DeclarationKey *key_for_definition(EventDeclaration *declaration, const gchar *key) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found != nullptr || key == nullptr || declaration == nullptr) return found;
  DeclarationKey added{};
  added.name = copy(declaration, key);
  g_array_append_val(declaration->keys, added);
  declaration->last = declaration->keys->len;
  index_keys(declaration);
  return key_at(declaration, declaration->last - 1);
}

// |value| in decimal, as printf's %d writes it, without printf's cost.
const gchar *integer_text(EventDeclaration *declaration, gint32 value) {
  gchar buffer[12];  // "-2147483648" and the NUL
  gchar *p = buffer + sizeof buffer;
  *--p = '\0';
  // In unsigned arithmetic, so that the most negative value negates.
  guint32 magnitude = value < 0 ? 0u - static_cast<guint32>(value) : static_cast<guint32>(value);
  do {
    *--p = static_cast<gchar>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return g_string_chunk_insert_len(declaration->strings, p, buffer + sizeof buffer - 1 - p);
}

// |value| as g_ascii_dtostr writes it: printf's %.17g in the C locale, which
// std::to_chars gives exactly, without printf's cost or the locale. A
// libstdc++ without to_chars for double (before GCC 11) gets GLib's own.
const gchar *double_text(EventDeclaration *declaration, double value) {
  gchar buffer[G_ASCII_DTOSTR_BUF_SIZE];
#if defined(__cpp_lib_to_chars)
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return g_string_chunk_insert_len(declaration->strings, buffer, end.ptr - buffer);
#else
  return g_string_chunk_insert(declaration->strings, g_ascii_dtostr(buffer, sizeof buffer, value));
#endif
}

const gchar *value_to_text(EventDeclaration *declaration, gconstpointer value, ValueType type) {
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN: return integer_text(declaration, *static_cast<const gint32 *>(value));
    case VALUE_TYPE_DOUBLE: return double_text(declaration, *static_cast<const double *>(value));
    case VALUE_TYPE_STRING: return copy(declaration, static_cast<const gchar *>(value));
    case VALUE_TYPE_NONE: break;
  }
  return nullptr;
}

}  // namespace

extern "C" {

EventDeclaration *event_declaration_new(gint flags) {
  auto *declaration = g_new0(EventDeclaration, 1);
  declaration->flags = flags;
  declaration->keys = g_array_sized_new(FALSE, FALSE, sizeof(DeclarationKey), kTypicalKeys);
  declaration->tags = g_array_sized_new(FALSE, FALSE, sizeof(DeclarationTag), kTypicalKeys);
  declaration->strings = g_string_chunk_new(kChunkBlock);
  return declaration;
}

void event_declaration_free(EventDeclaration *declaration) {
  if (declaration == nullptr) return;
  if (declaration->by_name != nullptr) g_hash_table_unref(declaration->by_name);
  g_array_unref(declaration->keys);
  g_array_unref(declaration->tags);
  g_string_chunk_free(declaration->strings);
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key,
                                   ValueType type) {
  DeclarationKey *found = key_for_definition(declaration, key);
  if (found == nullptr) return FALSE;
  found->type = type;
  found->value = nullptr;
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
  found->value = value_to_text(declaration, value, type);
  return TRUE;
}

gboolean event_declaration_set_nice_names(EventDeclaration *declaration, const gchar *key,
                                          const gchar *key_nice_name,
                                          const gchar *value_nice_name) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found == nullptr) return FALSE;
  found->key_nice_name = copy(declaration, key_nice_name);
  found->value_nice_name = copy(declaration, value_nice_name);
  return TRUE;
}

gboolean event_declaration_set_name_space(EventDeclaration *declaration, const gchar *key,
                                          const gchar *name_space) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found == nullptr) return FALSE;
  found->name_space = copy(declaration, name_space);
  return TRUE;
}

gboolean event_declaration_add_key_tag(EventDeclaration *declaration, const gchar *key,
                                       const gchar *tag) {
  DeclarationKey *found = key_for_operation(declaration, key);
  if (found == nullptr || tag == nullptr) return FALSE;
  const DeclarationTag added{copy(declaration, tag), kNoTag};
  g_array_append_val(declaration->tags, added);
  const guint index = declaration->tags->len;
  if (found->first_tag == kNoTag) {
    found->first_tag = index;
  } else {
    g_array_index(declaration->tags, DeclarationTag, found->last_tag - 1).next = index;
  }
  found->last_tag = index;
  return TRUE;
}

}  // extern "C"
