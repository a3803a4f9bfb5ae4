#include "run/add_pass.h"

#include <cerrno>
#include <string>
#include <vector>

#include "declaration/declaration_builder.h"
#include "declaration/declaration_directory.h"
#include "declaration/declaration_name.h"
#include "event/event_library.h"
#include "log/log_line.h"
#include "run/run_context.h"

namespace {

// The entries skipped because a stat of them failed, by reason: so that an
// operator learns why nothing was registered, in one line per reason however
// many entries it held back. A link to nothing, or an entry gone since the
// listing, had no file to read: that is no reason to tell.
class UnexaminedEntries {
 public:
  void note(const DeclarationDirectory::Entry &entry) {
    const int error = entry.verdict.error;
    if (error == 0 || entry.verdict.leads_nowhere()) return;
    for (Reason &reason : reasons_) {
      if (reason.error == error) {
        ++reason.count;
        return;
      }
    }
    reasons_.push_back({error, 1, entry.name, entry.path});
  }

  void log() const {
    for (const Reason &reason : reasons_) {
      LogFileScope log_file(reason.first_path.c_str());
      log_line<LogKind::kEntriesNotExamined>(reason.count, g_strerror(reason.error),
                                             reason.first.c_str());
    }
  }

 private:
  struct Reason {
    int error;
    guint count;
    std::string first;  // the first entry's name
    std::string first_path;
  };
  std::vector<Reason> reasons_;
};

// Registers the declaration file |entry|. Returns false when it is not a
// valid declaration file.
bool add_entry(RunContext *context, const DeclarationDirectory::Entry &entry) {
  LogFileScope log_file(entry.path);
  g_autoptr(EventDeclaration) declaration = read_declaration_file(entry.path);
  if (declaration == nullptr) {
    log_line<LogKind::kInvalidDeclarationFile>(entry.name);
    return false;
  }
  g_autofree gchar *name = declaration_name_of(entry.name);
  event_producer_add_declaration(context->producer, name, declaration, on_request_done, context);
  count_request(context);
  return true;
}

}  // namespace

gboolean add_pass(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  DeclarationDirectory directory;
  if (!directory.open(context->app_directory)) {
    const int open_errno = errno;
    // An application without a directory has nothing to add: success stands.
    // It stands too when the directory is there but cannot be listed; the
    // operator is told, since declarations may then be missing.
    if (open_errno != ENOENT) {
      log_line<LogKind::kAddDirectoryNotOpened>(context->app_directory, g_strerror(open_errno));
    }
  } else {
    context->success = 0;
    bool scanned = true;
    UnexaminedEntries unexamined;
    while (const DeclarationDirectory::Entry *entry = directory.next()) {
      // A link to a regular file counts; directories and the rest are skipped.
      if (!entry->verdict.read) {
        unexamined.note(*entry);
        continue;
      }
      if (!add_entry(context, *entry)) {
        scanned = false;
        break;
      }
    }
    unexamined.log();
    if (scanned) context->success = 1;
  }
  quit_if_nothing_pending(context);
  return G_SOURCE_REMOVE;
}
