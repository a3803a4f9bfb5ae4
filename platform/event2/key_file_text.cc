#include "key_file_text.h"

#include <cstring>

#include "key_table.h"

namespace {

// Writes |value| escaped so that GLib's key file reader gives it back
// unchanged: line breaks, tabs and backslashes always, spaces at either end
// (the reader trims them otherwise), and in lists the separator.
void append_escaped(std::string *out, const gchar *value, bool in_list) {
  const gchar *const needs_escape = in_list ? "\\\n\t\r;" : "\\\n\t\r";
  const gsize length = strlen(value);
  if (length == 0) return;
  // Most values need no escape at all: one scan and one copy.
  if (value[0] != ' ' && value[length - 1] != ' ' && strcspn(value, needs_escape) == length) {
    out->append(value, length);
    return;
  }
  const gchar *end = value + length;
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
    gsize plain = strcspn(p, needs_escape);
    if (p + plain > last) plain = static_cast<gsize>(last - p);
    out->append(p, plain);
    p += plain;
    if (p >= last) {
      --p;
      continue;
    }
    switch (*p) {
      case '\\': out->append("\\\\"); break;
      case '\n': out->append("\\n"); break;
      case '\t': out->append("\\t"); break;
      case '\r': out->append("\\r"); break;
      case ';': out->append("\\;"); break;
      default: break;
    }
  }
}

void append_field(std::string *out, const gchar *field, const gchar *value) {
  if (value == nullptr) return;
  out->append(field);
  out->push_back('=');
  append_escaped(out, value, false);
  out->push_back('\n');
}

void append_tags(std::string *out, const GPtrArray *tags) {
  if (tags->len == 0) return;
  out->append("Tags=");
  for (guint i = 0; i < tags->len; ++i) {
    append_escaped(out, static_cast<const gchar *>(g_ptr_array_index(tags, i)), true);
    out->push_back(';');
  }
  out->push_back('\n');
}

// Readable name of a value type, as written in the registry.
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

}  // namespace

std::string declaration_to_text(const EventDeclaration *declaration, const gchar *name,
                                const gchar *producer_name) {
  // GLib's key file format, written out here rather than through GKeyFile:
  // GKeyFile escapes neither tabs nor trailing spaces, and the registry's
  // files keep the form they have always had, which reads back unchanged.
  std::string text;
  text.reserve(256 + static_cast<gsize>(declaration->keys->len) * 256);
  std::string *out = &text;
  out->append("[Declaration]\n");
  if (g_utf8_validate(name, -1, nullptr)) {
    append_field(out, "Name", name);
  } else {
    // Key files hold UTF-8 text; other bytes are kept as C escapes.
    g_autofree gchar *escaped = g_strescape(name, nullptr);
    append_field(out, "EscapedName", escaped);
  }
  append_field(out, "Producer", producer_name);
  out->append("Flags=");
  out->append(std::to_string(declaration->flags));
  out->append("\nKeys=");
  out->append(std::to_string(declaration->keys->len));
  out->push_back('\n');

  for (guint i = 0; i < declaration->keys->len; ++i) {
    const DeclarationKey *key = declaration_key(declaration, i);
    out->append("\n[Key ");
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
