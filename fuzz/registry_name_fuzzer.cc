// Any name must encode to one plain file name of the producer's directory:
// no '/', never "." or "..", within the file-name limit, a declaration file
// and not a temporary one, and back to the same name unless it was hashed.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/event2/registry_name.h"
#include "platform/event2/registry_name_reader.h"

#define CHECK(condition)       \
  do {                         \
    if (!(condition)) abort(); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Names are C strings: they end at the first NUL.
  std::string name(reinterpret_cast<const char *>(data), size);
  name = name.c_str();

  g_autofree gchar *file = registry_declaration_file_name(name.c_str());
  const size_t length = strlen(file);
  CHECK(length <= kRegistryMaxFileName);
  CHECK(strchr(file, '/') == nullptr);
  CHECK(strcmp(file, ".") != 0 && strcmp(file, "..") != 0);
  CHECK(registry_is_declaration_file(file));

  g_autofree gchar *stem = registry_encode_name(name.c_str());
  gsize decoded_length = 0;
  g_autofree gchar *decoded = registry_decode_name(stem, &decoded_length);
  if (strchr(stem, '~') == nullptr) {
    CHECK(decoded != nullptr);
    CHECK(std::string(decoded, decoded_length) == name);
  } else {
    // A hashed stem ends in the name's SHA-256.
    g_autofree gchar *digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, name.c_str(), -1);
    CHECK(g_str_has_suffix(stem, digest));
  }
  return 0;
}
