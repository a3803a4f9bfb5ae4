// Checks the PATHs of the command line: declaration files, and application
// directories read as add mode reads them.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "validate/diagnostic.h"

// Receives the diagnostics of each file as soon as it is checked; returns
// false to stop the checks (the output cannot be written).
using FileSink = std::function<bool(FileDiagnostics &&file)>;

// Why the directory at |path| cannot be listed, the listing having failed
// with |error|: in the words GLib's directory listing uses.
std::string directory_open_error(const char *path, int error);

class PathChecker {
 public:
  explicit PathChecker(FileSink sink) : sink_(std::move(sink)) {}

  // Checks |path|: a directory entry by entry in listing order, as an
  // application directory of its own; a file as an entry of the directory it
  // is in, so that files given one by one get the name and duplicate checks a
  // directory's entries get. Returns false, with the reason in |why|, when
  // |path| does not exist or is a directory that cannot be listed.
  bool check(const std::string &path, std::string *why);

  // Whether the sink asked to stop.
  bool stopped() const { return stopped_; }

 private:
  // Declaration name → the entry that first gave it, in one directory.
  using Names = std::unordered_map<std::string, std::string>;

  bool check_directory(const std::string &path, std::string *why);
  // The entry |entry|, of the type |type| the listing gives, of |directory|.
  void check_entry(const std::string &directory, const char *entry, unsigned char type,
                   Names *names);
  void check_given_file(const std::string &path);
  void deliver(FileDiagnostics &&file);

  FileSink sink_;
  bool stopped_ = false;
  // The names of the files given one by one, per directory (device, inode).
  std::map<std::pair<dev_t, ino_t>, Names> given_;
};
