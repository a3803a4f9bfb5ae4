#include "registry_name.h"

#include <cstring>

namespace {

constexpr gsize kSuffixLength = sizeof(kDeclarationSuffix) - 1;
constexpr gsize kMaxStem = kRegistryMaxFileName - kSuffixLength;
// Readable prefix kept in front of the hash of a long name.
constexpr gsize kHashedPrefix = 160;

bool is_plain(guchar c) {
  return g_ascii_isalnum(c) || c == '_' || c == '-';
}

int hex_value(char c) {
  return g_ascii_xdigit_value(c);
}

}  // namespace

gchar *registry_encode_name(const gchar *name) {
  static const char hex[] = "0123456789ABCDEF";
  if (name == nullptr) name = "";
  GString *out = g_string_sized_new(strlen(name) + 8);
  for (const guchar *p = reinterpret_cast<const guchar *>(name); *p != '\0'; ++p) {
    if (is_plain(*p)) {
      g_string_append_c(out, static_cast<gchar>(*p));
    } else {
      g_string_append_c(out, '%');
      g_string_append_c(out, hex[*p >> 4]);
      g_string_append_c(out, hex[*p & 0x0F]);
    }
  }
  if (out->len > kMaxStem) {
    gsize cut = kHashedPrefix;
    // Never cut inside a %XX escape.
    while (cut > 0 && (out->str[cut - 1] == '%' || (cut > 1 && out->str[cut - 2] == '%'))) --cut;
    g_string_truncate(out, cut);
    g_autofree gchar *digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, name, -1);
    g_string_append_c(out, '~');
    g_string_append(out, digest);
  }
  return g_string_free(out, FALSE);
}

gchar *registry_declaration_file_name(const gchar *name) {
  g_autofree gchar *stem = registry_encode_name(name);
  return g_strconcat(stem, kDeclarationSuffix, nullptr);
}

gchar *registry_decode_name(const gchar *stem, gsize *length) {
  GString *out = g_string_sized_new(strlen(stem));
  for (const gchar *p = stem; *p != '\0'; ++p) {
    if (*p == '%') {
      int high = hex_value(p[1]);
      int low = high < 0 ? -1 : hex_value(p[2]);
      if (low < 0) {
        g_string_free(out, TRUE);
        return nullptr;
      }
      g_string_append_c(out, static_cast<gchar>(high << 4 | low));
      p += 2;
    } else if (is_plain(static_cast<guchar>(*p))) {
      g_string_append_c(out, *p);
    } else {
      g_string_free(out, TRUE);
      return nullptr;
    }
  }
  if (length != nullptr) *length = out->len;
  return g_string_free(out, FALSE);
}

gboolean registry_is_declaration_file(const gchar *file_name) {
  gsize len = strlen(file_name);
  if (len < kSuffixLength || !g_str_has_suffix(file_name, kDeclarationSuffix)) return FALSE;
  // A stem never holds a '.', so anything else (temporary files) is not ours.
  return memchr(file_name, '.', len - kSuffixLength) == nullptr;
}
