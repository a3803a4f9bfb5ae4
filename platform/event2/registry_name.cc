/*
 * Turns an arbitrary name into a file name in one pass over its bytes, escaping as it goes; a
 * result that is too long is then cut and completed with a digest of the unescaped name. The file
 * name function adds the suffix to that stem. Both return new strings that the caller frees with
 * g_free.
 */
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
  // The escaped length counts: 84 bytes that each need escaping make 252 and exceed the 250
  // allowed.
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
