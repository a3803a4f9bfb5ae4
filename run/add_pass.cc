#include "run/add_pass.h"

#include "declaration/declaration_builder.h"
#include "event/event_library.h"
#include "log/log_line.h"
#include "run/declaration_name.h"
#include "run/directory_error.h"
#include "run/run_context.h"

namespace {

// Registers the declaration file |entry| of the application's directory if it
// is a regular file. Returns false when it is not a valid declaration file.
bool add_entry(RunContext *context, const gchar *entry) {
  g_autofree gchar *path = g_strdup_printf("%s%c%s", context->app_directory, '/', entry);
  // A link to a regular file counts; directories and the rest are skipped.
  if (!g_file_test(path, G_FILE_TEST_IS_REGULAR)) return true;
  LogFileScope log_file(path);
  g_autoptr(EventDeclaration) declaration = read_declaration_file(path);
  if (declaration == nullptr) {
    log_line(LogKind::kInvalidDeclarationFile, "File %s is not a valid declaration xml\n", entry);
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
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDir) dir = g_dir_open(context->app_directory, 0, &error);
  if (dir == nullptr) {
    // An application without a directory has nothing to add: success stands.
    // It stands too when the directory is there but cannot be listed; the
    // operator is told, since declarations may then be missing.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      log_line(LogKind::kAddDirectoryNotOpened,
               "Could not open directory \"%s\" to add declarations: %s\n", context->app_directory,
               directory_error_reason(error));
    }
  } else {
    context->success = 0;
    bool scanned = true;
    while (const gchar *entry = g_dir_read_name(dir)) {
      if (!add_entry(context, entry)) {
        scanned = false;
        break;
      }
    }
    if (scanned) context->success = 1;
  }
  quit_if_nothing_pending(context);
  return G_SOURCE_REMOVE;
}
