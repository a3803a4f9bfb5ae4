// The stand-in's in-memory event declaration: keys in the order they were first
// added, found by name through a hash table.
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
  GPtrArray *tags;  // gchar *, in the order they were added; NULL until the first
};

struct _EventDeclaration {
  gint flags;
  GPtrArray *keys;           // DeclarationKey *, owned
  GHashTable *by_name;       // key name -> DeclarationKey *, borrowed from keys
  DeclarationKey *last;      // the key of the latest operation: callers work key by key
  gboolean has_unnamed_key;  // a key operation was given no name
};
