#include "validate/path_check.h"

#include <sys/stat.h>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "declaration/declaration_directory.h"
#include "declaration/declaration_name.h"
#include "validate/file_check.h"
#include "validate/quote.h"

namespace {

std::string join(const std::string &directory, const char *entry) {
  if (!directory.empty() && directory.back() == '/') return directory + entry;
  return directory + "/" + entry;
}

// A warning about the file as an entry of its directory.
template <Message kMessage, typename... Args>
void warn(FileDiagnostics *file, Args... args) {
  Diagnostic diagnostic = file_diagnostic<kMessage>(args...);
  diagnostic.about_entry = true;
  file->diagnostics.push_back(std::move(diagnostic));
}

// What the entry's name does to the declaration name, for a file add mode
// would register.
void check_name(FileDiagnostics *file, const char *entry, const std::string &name) {
  if (file->rejected) return;
  const char *cut = declaration_name_end(entry);
  if (cut == nullptr) {
    warn<Message::kNameWithoutXml>(file, quoted(entry).c_str());
  } else if (name.empty()) {
    warn<Message::kEmptyDeclarationName>(file);
  } else if (const char *rest = cut + strlen(kDeclarationNameEnd); *rest != '\0') {
    warn<Message::kNameAfterXml>(file, quoted(name.c_str()).c_str(), quoted(rest).c_str());
  }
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
  const std::string shown_name = quoted(name);
  const std::string shown_first = quoted(first->second.c_str());
  if (listed) {
    warn<Message::kDuplicateDeclaration>(file, shown_name.c_str(), shown_first.c_str());
  } else {
    warn<Message::kDuplicateGivenDeclaration>(file, shown_name.c_str(), shown_first.c_str());
  }
}

// The entry at |path|, shown as |shown|, that add mode skips for |verdict|:
// why, or nothing for an entry gone since it was listed.
std::optional<FileDiagnostics> skipped_entry(const std::string &path, const std::string &shown,
                                             const EntryVerdict &verdict) {
  FileDiagnostics file{shown};
  if (verdict.error == 0) {
    if (verdict.directory) {
      warn<Message::kSkippedEntry>(&file);
    } else {
      warn<Message::kSkippedSpecialFile>(&file);
    }
  } else if (!verdict.leads_nowhere()) {
    warn<Message::kSkippedUnexamined>(&file, g_strerror(verdict.error));
  } else {
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
    warn<Message::kSkippedDanglingLink>(&file);
  }
  return file;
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
  settle(&file, policy_);
  if (!sink_(std::move(file))) stopped_ = true;
}

FileDiagnostics PathChecker::check_text_of(const std::string &path,
                                           const std::string &shown) const {
  return check_file(path, shown, overlay_ ? overlay_(shown) : nullptr);
}

bool PathChecker::check_directory(const std::string &path, std::string *why) {
  DeclarationDirectory directory;
  if (!directory.open(path.c_str())) {
    *why = directory_open_error(path.c_str(), errno);
    return false;
  }
  Names names;
  while (const DeclarationDirectory::Entry *entry = stopped_ ? nullptr : directory.next()) {
    const std::string shown = join(path, entry->name);
    if (!entry->verdict.read) {
      if (std::optional<FileDiagnostics> skipped =
              skipped_entry(entry->path, shown, entry->verdict))
        deliver(std::move(*skipped));
      continue;
    }
    FileDiagnostics file = check_text_of(entry->path, shown);
    check_entry_name(&file, entry->name, &names, true);
    deliver(std::move(file));
  }
  return true;
}

void PathChecker::check_given_file(const std::string &path) {
  FileDiagnostics file = check_text_of(path, path);
  g_autofree gchar *entry = g_path_get_basename(path.c_str());
  g_autofree gchar *directory = g_path_get_dirname(path.c_str());
  struct stat info = {};
  if (stat(directory, &info) == 0)
    check_entry_name(&file, entry, &given_[{info.st_dev, info.st_ino}], false);
  deliver(std::move(file));
}

bool PathChecker::check(const std::string &path, std::string *why) {
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0) {
    *why = g_strerror(errno);
    return false;
  }
  const EntryVerdict verdict = entry_verdict(path.c_str());
  if (verdict.directory) return check_directory(path, why);
  if (verdict.read) {
    check_given_file(path);
  } else if (std::optional<FileDiagnostics> skipped = skipped_entry(path, path, verdict)) {
    deliver(std::move(*skipped));
  }
  return true;
}
