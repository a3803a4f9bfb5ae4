#include "run/remove_pass.h"

#include "declaration/declaration_name.h"
#include "log/log_line.h"
#include "run/directory_error.h"
#include "run/run_context.h"

gboolean remove_pass(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  context->success = 0;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDir) dir = g_dir_open(context->app_directory, 0, &error);
  if (dir == nullptr) {
    // Nothing can be withdrawn, which fails the run.
    log_line<LogKind::kRemoveDirectoryNotOpened>(context->app_directory,
                                                 directory_error_reason(error));
  } else {
    // Every kind of entry counts: its name alone names the declaration.
    while (const gchar *entry = g_dir_read_name(dir)) {
      g_autofree gchar *name = declaration_name_of(entry);
      event_producer_remove_declaration(context->producer, name, on_request_done, context);
      count_request(context);
    }
    context->success = 1;
  }
  quit_if_nothing_pending(context);
  return G_SOURCE_REMOVE;
}
