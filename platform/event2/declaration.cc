/*
 * Builds an event declaration in memory through a C interface and turns it into key file text.
 * Each key operation finds its key by name through find_key, which tries the key used last before
 * the hash table; only the two add functions create keys. Values become text as soon as they are
 * given, so the caller's memory is not needed afterwards. The array owns the keys and fixes their
 * order, while the table and |last| only point into it, so a key must not leave the array while
 * they are in use. declaration_to_text then walks the array and leaves out fields that are NULL.
 */
#include "declaration.h"

#include <cstring>
#include <string>

namespace {

// The array's free function. |name| is also the table's key for this entry, so the table must not
// be searched once this has run.
void key_free(gpointer data) {
  auto *key = static_cast<DeclarationKey *>(data);
  g_free(key->name);
  g_free(key->value);
  g_free(key->key_nice_name);
  g_free(key->value_nice_name);
  g_free(key->name_space);
  if (key->tags != nullptr) g_ptr_array_unref(key->tags);
  g_free(key);
}

// Returns NULL for a missing declaration, a missing name or an unknown key. A missing name also
// leaves a lasting mark on the declaration, even when the calling operation just returns FALSE.
DeclarationKey *find_key(EventDeclaration *declaration, const gchar *key) {
  if (declaration == nullptr) return nullptr;
  if (key == nullptr) {
    declaration->has_unnamed_key = TRUE;
    return nullptr;
  }
  if (declaration->last != nullptr && strcmp(declaration->last->name, key) == 0) {
    return declaration->last;
  }
  auto *found = static_cast<DeclarationKey *>(g_hash_table_lookup(declaration->by_name, key));
  // A miss leaves |last| alone, so it stays NULL or a key that the array owns.
  if (found != nullptr) declaration->last = found;
  return found;
}

// Finds |key| or adds it at the end; a key declared again keeps its place.
DeclarationKey *find_or_add_key(EventDeclaration *declaration, const gchar *key) {
  DeclarationKey *found = find_key(declaration, key);
  // NULL from find_key has three causes, and only an unknown name may lead to a new key.
  if (found != nullptr || key == nullptr || declaration == nullptr) return found;
  found = g_new0(DeclarationKey, 1);
  found->name = g_strdup(key);
  g_ptr_array_add(declaration->keys, found);
  // The table borrows the key's own copy of the name, not the caller's string, so |name| must stay
  // unchanged for as long as the entry exists.
  g_hash_table_insert(declaration->by_name, found->name, found);
  declaration->last = found;
  return found;
}

// |value| must point to what |type| says: a gint32 for integers and booleans, a double, or a
// string ending in NUL. The caller owns the result, which is NULL for a type without a value.
gchar *value_to_text(gconstpointer value, ValueType type) {
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN: {
      // The longest text is "-2147483648", 11 characters and the NUL, so 16 bytes are enough.
      gchar buffer[16];
      g_snprintf(buffer, sizeof buffer, "%" G_GINT32_FORMAT, *static_cast<const gint32 *>(value));
      return g_strdup(buffer);
    }
    case VALUE_TYPE_DOUBLE: {
      gchar buffer[G_ASCII_DTOSTR_BUF_SIZE];
      // g_ascii_dtostr writes a point whatever the locale; printf would write 2.5 as "2,5" in
      // some.
      return g_strdup(g_ascii_dtostr(buffer, sizeof buffer, *static_cast<const double *>(value)));
    }
    case VALUE_TYPE_STRING: return g_strdup(static_cast<const gchar *>(value));
    case VALUE_TYPE_NONE: break;
  }
  return nullptr;
}

// A NULL |value| clears the field, as g_strdup gives NULL for NULL. The old text is freed first,
// so |value| must not point into it.
void replace(gchar **field, const gchar *value) {
  g_free(*field);
  *field = g_strdup(value);
}

// Writes |value| escaped so that GLib's key file reader gives it back
// unchanged: line breaks, tabs and backslashes always, spaces at either end
// (the reader trims them otherwise), and in lists the separator.
void append_escaped(std::string *out, const gchar *value, bool in_list) {
  const gchar *end = value + strlen(value);
  // [first, last) is the text without its outer spaces. For " padded " it covers "padded" and the
  // result is "\spadded\s"; for a text of spaces alone it is empty, and each space is escaped.
  const gchar *first = value;
  while (*first == ' ') ++first;
  const gchar *last = end;
  while (last > first && last[-1] == ' ') --last;
  for (const gchar *p = value; p < end; ++p) {
    if (p < first || p >= last) {
      out->append("\\s");  // only spaces stand outside [first, last)
      continue;
    }
    // Copy the run of characters that need no escape in one go.
    gsize plain = strcspn(p, in_list ? "\\\n\t\r;" : "\\\n\t\r");
    // The run may reach into the spaces at the end, which need their escape, so it is cut at
    // |last|.
    if (p + plain > last) plain = static_cast<gsize>(last - p);
    out->append(p, plain);
    p += plain;
    if (p >= last) {
      // Cancels the loop's own ++p, so that the next round starts at |last| and escapes the first
      // closing space.
      --p;
      continue;
    }
    switch (*p) {
      case '\\': out->append("\\\\"); break;
      case '\n': out->append("\\n"); break;
      case '\t': out->append("\\t"); break;
      case '\r': out->append("\\r"); break;
      // Reached only in lists; elsewhere the run above passes over a semicolon as plain text.
      case ';': out->append("\\;"); break;
      default: break;
    }
  }
}

// NULL leaves the line out, while an empty string writes "field=", so a reader can tell the two
// apart.
void append_field(std::string *out, const gchar *field, const gchar *value) {
  if (value == nullptr) return;
  out->append(field);
  out->push_back('=');
  append_escaped(out, value, false);
  out->push_back('\n');
}

void append_tags(std::string *out, const GPtrArray *tags) {
  if (tags == nullptr || tags->len == 0) return;
  out->append("Tags=");
  for (guint i = 0; i < tags->len; ++i) {
    append_escaped(out, static_cast<const gchar *>(g_ptr_array_index(tags, i)), true);
    // The separator also follows the last tag: "room" and "semi;colon" give
    // "Tags=room;semi\;colon;".
    out->push_back(';');
  }
  out->push_back('\n');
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

// |declaration| and |name| must not be NULL; a NULL |producer_name| merely leaves out its line.
std::string declaration_to_text(const EventDeclaration *declaration, const gchar *name,
                                const gchar *producer_name) {
  // GLib's key file format, written in one pass: a key file object would cost
  // a hash table and a list cell per field for a file that is written once.
  std::string text;
  // Room for the header and 256 bytes a key, 1024 for three keys. It only saves reallocations, as
  // the string grows past it when needed.
  text.reserve(256 + static_cast<gsize>(declaration->keys->len) * 256);
  std::string *out = &text;
  out->append("[Declaration]\n");
  if (g_utf8_validate(name, -1, nullptr)) {
    append_field(out, "Name", name);
  } else {
    // Key files hold UTF-8 text; other bytes are kept as C escapes.
    g_autofree gchar *escaped = g_strescape(name, nullptr);
    // Two layers of escapes: the byte 0xff becomes \377 here, and append_escaped doubles the
    // backslash. The key file reader undoes only the outer layer, and the field's own name tells
    // that the inner one remains.
    append_field(out, "EscapedName", escaped);
  }
  append_field(out, "Producer", producer_name);
  out->append("Flags=");
  out->append(std::to_string(declaration->flags));
  out->append("\nKeys=");
  out->append(std::to_string(declaration->keys->len));
  out->push_back('\n');

  for (guint i = 0; i < declaration->keys->len; ++i) {
    auto *key = static_cast<const DeclarationKey *>(g_ptr_array_index(declaration->keys, i));
    out->append("\n[Key ");
    // Groups count from 1, so the key at index 0 is "Key 1".
    out->append(std::to_string(i + 1));
    out->append("]\n");
    append_field(out, "Name", key->name);
    append_field(out, "Type", value_type_name(key->type));
    append_field(out, "Value", key->value);
    append_field(out, "KeyNiceName", key->key_nice_name);
    append_field(out, "ValueNiceName", key->value_nice_name);
    append_field(out, "NameSpace", key->name_space);
    append_tags(out, key->tags);
  }
  return text;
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
  // The table goes first because its keys are the names that the array is about to free.
  g_hash_table_unref(declaration->by_name);
  g_ptr_array_unref(declaration->keys);
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key,
                                   ValueType type) {
  DeclarationKey *found = find_or_add_key(declaration, key);
  if (found == nullptr) return FALSE;
  found->type = type;
  // Declaring a key again without a value drops the value it had. Its nice names, name space and
  // tags stay.
  replace(&found->value, nullptr);
  return TRUE;
}

gboolean event_declaration_add_key_value(EventDeclaration *declaration, const gchar *key,
                                         gconstpointer value, ValueType type) {
  if (value == nullptr || type == VALUE_TYPE_NONE) {
    // Called for its side effect alone: neither a new key nor a change to an existing one comes of
    // a call without a value.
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

// Sets both names at once, so a NULL clears what an earlier call stored. The key must have been
// added before.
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
  // Made on the first tag, so most keys need no array; append_tags takes NULL for no tags. A tag
  // given twice is kept twice.
  if (found->tags == nullptr) found->tags = g_ptr_array_new_with_free_func(g_free);
  g_ptr_array_add(found->tags, g_strdup(tag));
  return TRUE;
}

}  // extern "C"
