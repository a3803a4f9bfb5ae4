#include "validate/path_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/directory_listing.h"
#include "declaration/declaration_name.h"
#include "validate/file_check.h"
#include "validate/quote.h"
#include "validate/suppression.h"

namespace {

constexpr XmlPosition kFileStart{1, 1};

std::string join(const std::string &directory, const char *entry) {
  if (!directory.empty() && directory.back() == '/') return directory + entry;
  return directory + "/" + entry;
}

template <Code kCode, typename... Args>
void warn(FileDiagnostics *file, Args... args) {
  file->diagnostics.push_back({kFileStart, kCode, warning_message<kCode>(args...)});
}

// What the entry's name does to the declaration name, for a file add mode
// would register.
void check_name(FileDiagnostics *file, const char *entry, const std::string &name) {
  if (file->has_error) return;
  const char *cut = declaration_name_end(entry);
  if (cut == nullptr) {
    warn<Code::kNameWithoutXml>(file, quoted(entry).c_str());
  } else if (name.empty()) {
    warn<Code::kEmptyDeclarationName>(file);
  } else if (const char *rest = cut + strlen(kDeclarationNameEnd); *rest != '\0') {
    warn<Code::kNameAfterXml>(file, quoted(name.c_str()).c_str(), quoted(rest).c_str());
  }
}

// Why add mode skips the entry at |path|, or NULL when it is a regular file
// or a link to one: what a stat of it says.
const char *skipped_kind(const std::string &path) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) return "a link to nothing";
  if (S_ISREG(info.st_mode)) return nullptr;
  if (S_ISDIR(info.st_mode)) return "a directory";
  return "not a regular file";
}

// The name and duplicate checks of a file that is the entry |entry| of a
// directory whose names so far are |names|. |listed| tells whether the order
// is the directory's listing (add mode's order) or the command line's.
void check_entry_name(FileDiagnostics *file, const char *entry,
                      std::unordered_map<std::string, std::string> *names, bool listed) {
  g_autofree gchar *name = declaration_name_of(entry);
  check_name(file, entry, name);
  auto [first, added] = names->try_emplace(name, entry);
  // The same file given twice is no second declaration.
  if (added || first->second == entry) return;
  warn<Code::kDuplicateDeclaration>(
      file, quoted(name).c_str(), quoted(first->second.c_str()).c_str(),
      listed ? "add mode passes both under one name, this one later, and the event system "
               "decides (the stand-in keeps the later: this one)"
             : "add mode passes both under one name, in the order the directory lists them, "
               "and the event system decides (the stand-in keeps the one passed later)");
}

}  // namespace

std::string directory_open_error(const char *path, int error) {
  // GDir's words, which name a path that is not UTF-8 "(null)".
  g_autofree gchar *shown = g_filename_to_utf8(path, -1, nullptr, nullptr, nullptr);
  g_autofree gchar *message =
      g_strdup_printf("Error opening directory \u201c%s\u201d: %s",
                      shown != nullptr ? shown : "(null)", g_strerror(error));
  return message;
}

void PathChecker::deliver(FileDiagnostics &&file) {
  if (stopped_) return;
  if (!sink_(std::move(file))) stopped_ = true;
}

bool PathChecker::check_directory(const std::string &path, std::string *why) {
  // The C library's listing rather than GDir, which lists the same entries in
  // the same order but drops their types.
  g_autoptr(DIR) dir = opendir(path.c_str());
  if (dir == nullptr) {
    *why = directory_open_error(path.c_str(), errno);
    return false;
  }
  Names names;
  // cppcheck-suppress readdirCalled ; one thread, one listing: readdir_r is deprecated
  while (const struct dirent *entry = stopped_ ? nullptr : readdir(dir)) {
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    check_entry(path, entry->d_name, entry->d_type, &names);
  }
  return true;
}

void PathChecker::check_entry(const std::string &directory, const char *entry, unsigned char type,
                              Names *names) {
  const std::string shown = join(directory, entry);
  // A link to a regular file counts; directories and the rest are skipped.
  // An entry the listing calls a regular file is read at once and looked at
  // only when it does not pass: what kept it from loading (a search right, a
  // path too long) keeps a stat from seeing it too, and then it is skipped.
  std::optional<FileDiagnostics> file;
  if (type == DT_REG) file = check_file(shown, shown);
  if (!file || file->has_error) {
    if (const char *kind = skipped_kind(shown)) {
      FileDiagnostics skipped{shown, {}, false};
      warn<Code::kSkippedEntry>(&skipped, kind);
      deliver(std::move(skipped));
      return;
    }
  }
  if (!file) file = check_file(shown, shown);
  check_entry_name(&*file, entry, names, true);
  finish_suppressions(&*file);
  sort_by_position(&*file);
  deliver(std::move(*file));
}

void PathChecker::check_given_file(const std::string &path) {
  FileDiagnostics file = check_file(path, path);
  g_autofree gchar *entry = g_path_get_basename(path.c_str());
  g_autofree gchar *directory = g_path_get_dirname(path.c_str());
  struct stat info = {};
  if (stat(directory, &info) == 0)
    check_entry_name(&file, entry, &given_[{info.st_dev, info.st_ino}], false);
  finish_suppressions(&file);
  sort_by_position(&file);
  deliver(std::move(file));
}

bool PathChecker::check(const std::string &path, std::string *why) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) {
    *why = g_strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) return check_directory(path, why);
  check_given_file(path);
  return true;
}
