// The stand-in's in-memory event declaration: keys in the order they were first
// added, found by name through a hash table.
#pragma once

#include <glib.h>

#include <string>

#include "event/event_producer.h"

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

// Serialises |declaration|, registered as |name| by |producer_name|, in GLib's
// key file format.
std::string declaration_to_text(const EventDeclaration *declaration, const gchar *name,
                                const gchar *producer_name);

// Readable name of a value type, as written in the registry.
const gchar *value_type_name(ValueType type);
