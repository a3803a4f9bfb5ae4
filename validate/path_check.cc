#include "validate/path_check.h"

#include <sys/stat.h>

#include <glib.h>

#include <cerrno>
#include <cstring>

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

// Why add mode skips the entry at |path|, which is no regular file.
const char *skipped_kind(const std::string &path) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) return "a link to nothing";
  if (S_ISDIR(info.st_mode)) return "a directory";
  return "not a regular file";
}

// The name and duplicate checks of a file that is the entry |entry| of a
// directory whose names so far are |names|. |listed| tells whether the order
// is the directory's listing (add mode's order) or the command line's.
void check_entry_name(FileDiagnostics *file, const char *entry,
                      std::map<std::string, std::string> *names, bool listed) {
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

void PathChecker::deliver(FileDiagnostics &&file) {
  if (stopped_) return;
  if (!sink_(std::move(file))) stopped_ = true;
}

bool PathChecker::check_directory(const std::string &path, std::string *why) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDir) dir = g_dir_open(path.c_str(), 0, &error);
  if (dir == nullptr) {
    *why = error->message;
    return false;
  }
  Names names;
  while (const gchar *entry = stopped_ ? nullptr : g_dir_read_name(dir)) {
    const std::string shown = join(path, entry);
    // A link to a regular file counts; directories and the rest are skipped.
    if (!g_file_test(shown.c_str(), G_FILE_TEST_IS_REGULAR)) {
      FileDiagnostics skipped{shown, {}, false};
      warn<Code::kSkippedEntry>(&skipped, skipped_kind(shown));
      deliver(std::move(skipped));
      continue;
    }
    FileDiagnostics file = check_file(shown, shown);
    check_entry_name(&file, entry, &names, true);
    finish_suppressions(&file);
    sort_by_position(&file);
    deliver(std::move(file));
  }
  return true;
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
