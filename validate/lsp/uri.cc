/*
 * Maps "file:" URIs to absolute local paths and back through GLib's converters.
 */
#include "validate/lsp/uri.h"

#include <glib.h>

#include <cstring>

std::optional<std::string> path_of_file_uri(const std::string &uri) {
  // GLib refuses other schemes, bad escapes and escaped '/' or NUL.
  if (uri.find('\0') != std::string::npos) return std::nullopt;
  g_autofree gchar *host = nullptr;
  // c_str() would end at an embedded NUL and name a shorter path, hence the test before it.
  g_autofree gchar *path = g_filename_from_uri(uri.c_str(), &host, nullptr);
  if (path == nullptr) return std::nullopt;
  if (host != nullptr && *host != '\0' && strcmp(host, "localhost") != 0) return std::nullopt;
  if (!g_path_is_absolute(path)) return std::nullopt;
  return std::string(path);
}

std::string file_uri_of_path(const std::string &path) {
  g_autofree gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // GLib gives no URI for a relative path; the path is then appended unescaped.
  return uri != nullptr ? std::string(uri) : std::string("file://") + path;
}
