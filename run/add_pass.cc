#include "run/add_pass.h"

#include <dirent.h>

#include <cerrno>

#include "common/directory_listing.h"
#include "declaration/declaration_builder.h"
#include "declaration/declaration_name.h"
#include "event/event_library.h"
#include "log/log_line.h"
#include "run/run_context.h"

namespace {

// Whether the entry at |path| is a regular file or a link to one. The type
// the listing gave is used where it settles the question, so that most files
// cost no stat of their own; a link, or a file system that gives no type, is
// looked at.
bool is_regular_file(const gchar *path, unsigned char type) {
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  return g_file_test(path, G_FILE_TEST_IS_REGULAR);
}

// Registers the declaration file |entry| of the application's directory if it
// is a regular file. Returns false when it is not a valid declaration file.
bool add_entry(RunContext *context, const gchar *entry, unsigned char type) {
  // The directory, '/' and the entry ("%s%c%s"), without printf's machinery.
  g_autofree gchar *path = g_strconcat(context->app_directory, "/", entry, nullptr);
  // A link to a regular file counts; directories and the rest are skipped.
  if (!is_regular_file(path, type)) return true;
  LogFileScope log_file(path);
  g_autoptr(EventDeclaration) declaration = read_declaration_file(path);
  if (declaration == nullptr) {
    log_line<LogKind::kInvalidDeclarationFile>(entry);
    return false;
  }
  g_autofree gchar *name = declaration_name_of(entry);
  event_producer_add_declaration(context->producer, name, declaration, on_request_done, context);
  count_request(context);
  return true;
}

}  // namespace

gboolean add_pass(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  // The C library's listing rather than GDir, which lists the same entries in
  // the same order but drops their types.
  g_autoptr(DIR) dir = opendir(context->app_directory);
  if (dir == nullptr) {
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
    // cppcheck-suppress readdirCalled ; one thread, one listing: readdir_r is deprecated
    while (const struct dirent *entry = readdir(dir)) {
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      if (!add_entry(context, entry->d_name, entry->d_type)) {
        scanned = false;
        break;
      }
    }
    if (scanned) context->success = 1;
  }
  quit_if_nothing_pending(context);
  return G_SOURCE_REMOVE;
}
