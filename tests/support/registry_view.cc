/*
 * Reads the producer's directory straight from disk, without asking the event library, so that
 * tests can compare what was really stored. producer_entries supplies the sorted listing that
 * registry_contents and registry_files filter down to declaration files. declaration_field instead
 * goes to one file by the name it should have.
 */
#include "tests/support/registry_view.h"

#include <algorithm>
#include <filesystem>

#include <glib.h>
#include <gtest/gtest.h>

#include "platform/event2/registry_name.h"
#include "platform/event2/registry_name_reader.h"
#include "tests/support/files.h"

namespace {

// Prefers the plain Name and falls back to EscapedName, whose C escapes g_strcompress turns back
// into bytes. The placeholder keeps a file with neither in the result.
std::string stored_name(GKeyFile *file) {
  if (gchar *name = g_key_file_get_string(file, "Declaration", "Name", nullptr)) {
    std::string result = name;
    g_free(name);
    return result;
  }
  g_autofree gchar *escaped = g_key_file_get_string(file, "Declaration", "EscapedName", nullptr);
  if (escaped == nullptr) return "<unnamed>";
  g_autofree gchar *raw = g_strcompress(escaped);
  return raw;
}

}  // namespace

std::string producer_dir(const std::string &root) {
  return root + "/kel_install";
}

std::string declaration_path(const std::string &root, const std::string &name) {
  g_autofree gchar *file = registry_declaration_file_name(name.c_str());
  return producer_dir(root) + "/" + file;
}

std::map<std::string, std::string> registry_contents(const std::string &root) {
  std::map<std::string, std::string> contents;
  for (const std::string &entry : producer_entries(root)) {
    if (!registry_is_declaration_file(entry.c_str())) continue;
    std::string path = producer_dir(root) + "/" + entry;
    g_autoptr(GKeyFile) file = g_key_file_new();
    g_autoptr(GError) error = nullptr;
    gchar *text = nullptr;
    gsize length = 0;
    // The read and the parse share one buffer, so the text returned is exactly what was parsed. A
    // file that fails is reported and passed over, and the rest are still read.
    if (!g_file_get_contents(path.c_str(), &text, &length, &error) ||
        !g_key_file_load_from_data(file, text, length, G_KEY_FILE_NONE, &error)) {
      ADD_FAILURE() << path << ": " << error->message;
      g_free(text);
      continue;
    }
    // If two files store the same name, the one later in sorted order replaces the other.
    contents[stored_name(file)] = std::string(text, length);
    g_free(text);
  }
  return contents;
}

std::vector<std::string> producer_entries(const std::string &root) {
  std::vector<std::string> entries;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto &entry : std::filesystem::directory_iterator(producer_dir(root), error)) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string declaration_field(const std::string &root, const std::string &name,
                              const std::string &group, const std::string &field) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  // A file that does not parse gives the same answer as a missing one.
  if (!g_key_file_load_from_file(file, declaration_path(root, name).c_str(), G_KEY_FILE_NONE,
                                 nullptr)) {
    return "<no file>";
  }
  g_autofree gchar *value = g_key_file_get_string(file, group.c_str(), field.c_str(), nullptr);
  return value != nullptr ? value : "<absent>";
}

// Nothing is parsed here, so a malformed file is returned like any other and raises no test
// failure.
std::map<std::string, std::string> registry_files(const std::string &root) {
  std::map<std::string, std::string> files;
  for (const std::string &entry : producer_entries(root)) {
    if (registry_is_declaration_file(entry.c_str())) {
      files[entry] = read_file(producer_dir(root) + "/" + entry);
    }
  }
  return files;
}
