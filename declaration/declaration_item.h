// One key of a declaration as read from a declaration file. Every string is a
// copy that the item owns and releases with it.
#pragma once

#include <glib.h>

#include "event/event_library.h"

struct DeclarationItem {
  gchar *key;              // body of the Key element
  gchar *name_space;       // NameSpace attribute of the Key element
  gchar *value_text;       // body of the value element
  gchar *key_nice_name;    // NiceName attribute of the Key element
  gchar *value_nice_name;  // NiceName attribute of the value element
  ValueType value_type;    // VALUE_TYPE_NONE until a value element is seen
  GList *tags;             // gchar *, bodies of the Tag elements in order
};

// A new item: every field absent, no type, no tags.
DeclarationItem *declaration_item_new(void);

// Releases |item| and all it owns: key, key_nice_name, name_space,
// value_text, value_nice_name, each tag and the tag list, then the record.
void declaration_item_free(DeclarationItem *item);

// Releases a list of items and the list itself.
void declaration_items_free(GList *items);
