/*
 * Reads registry file names back, in one pass over the stem that gives up at a broken escape or at
 * a byte that is neither plain nor '%', such as the '~' before a digest.
 */
#include "registry_name_reader.h"

#include <cstring>

#include "registry_name.h"

namespace {

constexpr gsize kSuffixLength = sizeof(kDeclarationSuffix) - 1;

bool is_plain(guchar c) {
  return g_ascii_isalnum(c) || c == '_' || c == '-';
}

}  // namespace

gchar *registry_decode_name(const gchar *stem, gsize *length) {
  g_autoptr(GString) out = g_string_sized_new(strlen(stem));
  for (const gchar *p = stem; *p != '\0'; ++p) {
    if (*p == '%') {
      int high = g_ascii_xdigit_value(p[1]);
      // The second digit is read only after a valid first one, so a stem ending in '%' is not read
      // past its terminator.
      int low = high < 0 ? -1 : g_ascii_xdigit_value(p[2]);
      if (low < 0) return nullptr;
      g_string_append_c(out, static_cast<gchar>(high << 4 | low));
      p += 2;
    } else if (is_plain(static_cast<guchar>(*p))) {
      g_string_append_c(out, *p);
    } else {
      return nullptr;
    }
  }
  // An escape %00 decodes to a zero byte, so only the length shows where such a result ends.
  if (length != nullptr) *length = out->len;
  return g_string_free(static_cast<GString *>(g_steal_pointer(&out)), FALSE);
}

gboolean registry_is_declaration_file(const gchar *file_name) {
  gsize len = strlen(file_name);
  if (len < kSuffixLength || !g_str_has_suffix(file_name, kDeclarationSuffix)) return FALSE;
  // A stem never holds a '.', so anything else (temporary files) is not ours.
  return memchr(file_name, '.', len - kSuffixLength) == nullptr;
}
