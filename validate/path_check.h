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
#include "validate/severity.h"

// Receives the settled diagnostics of each file as soon as it is checked;
// returns false to stop the checks (the output cannot be written).
using FileSink = std::function<bool(FileDiagnostics &&file)>;

// The text of the file shown as |path| where the caller holds it (such as an
// editor's open document), to be checked instead of the file; NULL to read
// the file.
using TextOverlay = std::function<const std::string *(const std::string &path)>;

// Why the directory at |path| cannot be listed, the listing having failed
// with |error|: in the words GLib's directory listing uses.
std::string directory_open_error(const char *path, int error);

class PathChecker {
 public:
  PathChecker(FileSink sink, const SeverityPolicy &policy, TextOverlay overlay = {})
      : sink_(std::move(sink)), policy_(policy), overlay_(std::move(overlay)) {}

  // Checks |path|: a directory entry by entry in listing order, as an
  // application directory of its own; anything else as an entry of the
  // directory it is in, so that files given one by one get the name and
  // duplicate checks a directory's entries get, and an entry add mode skips
  // is said to be skipped. Returns false, with the reason in |why|, when
  // |path| names no entry at all or a directory that cannot be listed.
  bool check(const std::string &path, std::string *why);

  // Whether the sink asked to stop.
  bool stopped() const { return stopped_; }

 private:
  // Declaration name -> the entry that first gave it, in one directory.
  using Names = std::unordered_map<std::string, std::string>;

  bool check_directory(const std::string &path, std::string *why);
  void check_given_file(const std::string &path);
  // Checks the file at |path|, shown as |shown|.
  FileDiagnostics check_text_of(const std::string &path, const std::string &shown) const;
  void deliver(FileDiagnostics &&file);

  FileSink sink_;
  const SeverityPolicy &policy_;
  TextOverlay overlay_;
  bool stopped_ = false;
  // The names of the files given one by one, per directory (device, inode).
  std::map<std::pair<dev_t, ino_t>, Names> given_;
};
