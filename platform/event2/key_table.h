// The stand-in's in-memory event declaration: keys in the order they were first
// added, found by name in order or, once there are many, through a hash table.
//
// Every string the declaration holds is a copy in its string chunk, and keys
// and tags sit in two arrays: a declaration of n keys costs a few allocations,
// not several per key, and is freed at once. A field that is set again points
// to a new copy; the old one stays in the chunk until the declaration goes.
#pragma once

#include <event2/event_producer.h>
#include <glib.h>

// No tag: indices into the tag array start at 1.
inline constexpr guint kNoTag = 0;

struct DeclarationKey {
  const gchar *name;
  ValueType type;
  const gchar *value;  // the initial value as text, or NULL when the key has none
  const gchar *key_nice_name;
  const gchar *value_nice_name;
  const gchar *name_space;
  guint first_tag;  // 1 + index in the declaration's tags, in the order added
  guint last_tag;
};

struct DeclarationTag {
  const gchar *text;
  guint next;  // 1 + index of the key's next tag, or kNoTag
};

struct _EventDeclaration {
  gint flags;
  GArray *keys;              // DeclarationKey, in the order first added
  GArray *tags;              // DeclarationTag of every key, linked per key
  GStringChunk *strings;     // every string above
  GHashTable *by_name;       // key name -> 1 + index in keys; NULL while there are few keys
  guint last;                // 1 + index of the latest key operated on, or 0:
                             // callers work key by key
  gboolean has_unnamed_key;  // a key operation was given no name
};

inline const DeclarationKey *declaration_key(const EventDeclaration *declaration, guint index) {
  return &g_array_index(declaration->keys, DeclarationKey, index);
}

inline const DeclarationTag *declaration_tag(const EventDeclaration *declaration, guint tag) {
  return &g_array_index(declaration->tags, DeclarationTag, tag - 1);
}
