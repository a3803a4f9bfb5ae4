/*
 * File helpers for tests, built so that a failure is reported through the test framework or yields
 * an empty result, not thrown as a filesystem exception. A failed ASSERT in a helper leaves only
 * that helper, so the calling test runs on.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "edh-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory: " << strerror(errno);
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Empty when the constructor failed: there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests make unreadable entries too; give the owner back its rights first.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string &path, const std::string &contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  ASSERT_TRUE(file.good()) << "cannot write " << path;
}

// A file that cannot be opened reads as "", with no test failure.
std::string read_file(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void make_dir(const std::string &path) {
  std::error_code error;
  // Creates missing parents too; a directory that already exists is no error.
  std::filesystem::create_directories(path, error);
  ASSERT_FALSE(error) << "cannot create " << path << ": " << error.message();
}

std::vector<std::string> read_lines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  // "a\nb" and "a\nb\n" both give two lines; a missing file gives none.
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}
