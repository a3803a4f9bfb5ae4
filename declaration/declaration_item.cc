/*
 * Allocates and releases items; the record comes from GLib's slice allocator, so it must go back
 * through declaration_item_free, not g_free.
 */
#include "declaration/declaration_item.h"

DeclarationItem *declaration_item_new(void) {
  return g_slice_new0(DeclarationItem);
}

void declaration_item_free(DeclarationItem *item) {
  // A walk that only checks has no item, yet calls this on a problem.
  if (item == nullptr) return;
  g_free(item->key);
  g_free(item->key_nice_name);
  g_free(item->name_space);
  g_free(item->value_text);
  g_free(item->value_nice_name);
  g_list_free_full(item->tags, g_free);
  g_slice_free(DeclarationItem, item);
}

void declaration_items_free(GList *items) {
  g_list_free_full(
      items, [](gpointer item) { declaration_item_free(static_cast<DeclarationItem *>(item)); });
}
