// The stand-in's in-memory event declaration: keys in the order they were
// first added, found by name through a hash table. Every string is a copy the
// declaration owns; a field set again releases the old copy.
#pragma once

#include <event2/event_producer.h>
#include <glib.h>

struct DeclarationKey {
  gchar *name;
  ValueType type;
  gchar *value;  // the initial value as text, or NULL when the key has none
  gchar *key_nice_name;
  gchar *value_nice_name;
  gchar *name_space;
  GPtrArray *tags;  // gchar *, in the order added
};

struct _EventDeclaration {
  gint flags;
  GPtrArray *keys;           // DeclarationKey *, in the order first added; owns them
  GHashTable *by_name;       // key name -> DeclarationKey * of keys
  gboolean has_unnamed_key;  // a key operation was given no name
};

inline const DeclarationKey *declaration_key(const EventDeclaration *declaration, guint index) {
  return static_cast<const DeclarationKey *>(g_ptr_array_index(declaration->keys, index));
}
