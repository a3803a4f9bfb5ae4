/*
 * Turns the items of a declaration file into calls on an event declaration. The file is first read
 * into a list of items; each item then adds its key, and after it the names, name space and tags
 * that refer to that key. One number buffer serves all items in turn. The item list is freed
 * whether or not the build succeeds, and a failed build also logs the file's path.
 */
#include "declaration/declaration_builder.h"

#include "declaration/declaration_format.h"
#include "declaration/declaration_item.h"
#include "declaration/declaration_reader.h"
#include "log/log_line.h"

namespace {

// Storage for a converted number; the event library copies it during the call.
union NumberValue {
  gint32 integer;
  double real;
};

// The key's initial value in the form the event library takes, or NULL for a
// type that has no value form.
gconstpointer convert_value(const DeclarationItem *item, NumberValue *number) {
  // The result points into |number| or into the item's own text, so it holds only until the next
  // conversion or until the item is freed.
  switch (item->value_type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN:
      number->integer = read_integer_text(item->value_text).value;
      return &number->integer;
    case VALUE_TYPE_DOUBLE:
      number->real = read_double_text(item->value_text).value;
      return &number->real;
    case VALUE_TYPE_STRING: return item->value_text;
    case VALUE_TYPE_NONE: break;
  }
  return nullptr;
}

bool add_item(EventDeclaration *declaration, const DeclarationItem *item, NumberValue *number) {
  // An element without text, such as <Double/>, still declares the key's type, only with no
  // initial value.
  if (item->value_text == nullptr) {
    event_declaration_add_key(declaration, item->key, item->value_type);
  } else {
    gconstpointer value = convert_value(item, number);
    if (value == nullptr) {
      log_line<LogKind::kUnknownValueType>();
      return false;
    }
    event_declaration_add_key_value(declaration, item->key, value, item->value_type);
  }
  if (item->key_nice_name != nullptr || item->value_nice_name != nullptr) {
    event_declaration_set_nice_names(declaration, item->key, item->key_nice_name,
                                     item->value_nice_name);
  }
  // Called even when the name space is NULL, unlike the nice names, which are skipped when both
  // are absent.
  event_declaration_set_name_space(declaration, item->key, item->name_space);
  for (GList *tag = item->tags; tag != nullptr; tag = tag->next) {
    event_declaration_add_key_tag(declaration, item->key, static_cast<const gchar *>(tag->data));
  }
  return true;
}

}  // namespace

EventDeclaration *build_declaration(GList *items) {
  EventDeclaration *declaration = event_declaration_new(0);
  if (declaration == nullptr) return nullptr;
  NumberValue number{};
  for (GList *l = items; l != nullptr; l = l->next) {
    if (!add_item(declaration, static_cast<const DeclarationItem *>(l->data), &number)) {
      // Releases the items added so far, so a caller gets a whole declaration or NULL.
      event_declaration_free(declaration);
      return nullptr;
    }
  }
  return declaration;
}

EventDeclaration *read_declaration_file(const gchar *path) {
  GList *items = nullptr;
  if (!read_declaration_items(path, &items)) return nullptr;
  EventDeclaration *declaration = build_declaration(items);
  declaration_items_free(items);
  if (declaration == nullptr) {
    log_line<LogKind::kFileNotParsed>(path);
    return nullptr;
  }
  return declaration;
}
