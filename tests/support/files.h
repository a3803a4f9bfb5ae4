// Temporary folders and small file helpers for tests. Nothing here depends on
// the tool or the platform libraries, so that any test can use them.
#pragma once

#include <string>
#include <vector>

// A fresh directory below the system's temporary directory, removed with all
// it holds when the owner goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// They fail the calling test on error.
void write_file(const std::string &path, const std::string &contents);
std::string read_file(const std::string &path);
void make_dir(const std::string &path);
std::vector<std::string> read_lines(const std::string &path);
