#include "declaration/declaration_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

EntryVerdict entry_verdict(const gchar *path) {
  EntryVerdict verdict;
  struct stat info = {};
  if (stat(path, &info) != 0) {
    verdict.error = errno;
  } else if (S_ISREG(info.st_mode)) {
    verdict.read = true;
  } else {
    verdict.directory = S_ISDIR(info.st_mode);
  }
  return verdict;
}

bool EntryVerdict::leads_nowhere() const {
  return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

DeclarationDirectory::~DeclarationDirectory() {
  if (dir_ != nullptr) closedir(dir_);
}

bool DeclarationDirectory::open(const gchar *directory) {
  dir_ = opendir(directory);
  if (dir_ == nullptr) return false;
  directory_ = directory;
  // A stat of an entry resolves the directory's path and then the name in
  // it: resolving "." proves the search right, whatever grants it.
  std::string dot = directory;
  dot += "/.";
  struct stat info = {};
  listed_type_holds_ = stat(dot.c_str(), &info) == 0;
  return true;
}

const DeclarationDirectory::Entry *DeclarationDirectory::next() {
  // cppcheck-suppress readdirCalled ; one thread, one listing: readdir_r is deprecated
  while (const struct dirent *entry = readdir(dir_)) {
    const char *name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    // The directory, '/' and the entry ("%s%c%s"), without printf's machinery.
    path_.assign(directory_);
    path_ += '/';
    path_ += name;
    entry_.name = name;
    entry_.path = path_.c_str();
    const unsigned char type = entry->d_type;
    if (listed_type_holds_ && path_.size() < PATH_MAX && type != DT_LNK && type != DT_UNKNOWN) {
      entry_.verdict = {type == DT_REG, 0, type == DT_DIR};
    } else {
      entry_.verdict = entry_verdict(entry_.path);
    }
    return &entry_;
  }
  return nullptr;
}
