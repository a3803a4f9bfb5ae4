#include "run/run_driver.h"

#include <cstdio>

#include <syslog.h>

#include "run/add_pass.h"
#include "run/remove_pass.h"
#include "run/run_context.h"

namespace {

constexpr char kLogIdent[] = "Event declaration handler";
constexpr char kProducerName[] = "kel_install";

// A source attached to the default context for the length of a run; it is
// detached when the run ends, whether it fired or not.
class AttachedSource {
 public:
  AttachedSource(GSource *source, GSourceFunc callback, gpointer data) : source_(source) {
    g_source_set_callback(source_, callback, data, nullptr);
    g_source_attach(source_, nullptr);
  }
  ~AttachedSource() {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  AttachedSource(const AttachedSource &) = delete;
  AttachedSource &operator=(const AttachedSource &) = delete;

 private:
  GSource *source_;
};

// Command-line faults go to standard output; there is nothing to do when
// even that fails.
void print_fault(const char *message) {
  (void)fputs(message, stdout);
}

// Reads the command line into |context|. Returns false, with the message
// printed, on any fault.
// Both values are taken as bytes (a file name argument), not converted from
// the locale's character set: any name and any directory are accepted as
// given.
bool parse_command_line(int *argc, char ***argv, RunContext *context, gboolean *add,
                        gboolean *remove) {
  const GOptionEntry entries[] = {
      {"app_directory", 'd', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_FILENAME, &context->app_directory,
       "The directory of the application, -d <app_directory>", nullptr},
      {"app_name", 'n', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_FILENAME, &context->app_name,
       "The name of the application, -n <app_name>", nullptr},
      {"add", 'a', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_NONE, add, "add, -a <>", nullptr},
      {"remove", 'r', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_NONE, remove, "remove, -r <>", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  {
    g_autoptr(GOptionContext) options = g_option_context_new("");
    g_option_context_add_main_entries(options, entries, nullptr);
    g_autoptr(GError) error = nullptr;
    if (!g_option_context_parse(options, argc, argv, &error)) {
      (void)printf("%s\n", error->message);
      return false;
    }
  }
  if (context->app_directory == nullptr) {
    print_fault("-d <app_directory> is mandatory\n");
    return false;
  }
  if (context->app_name == nullptr) {
    print_fault("-n <app_name> is mandatory\n");
    return false;
  }
  if (*add == *remove) {
    print_fault("-a and -r are not correctly set\n");
    return false;
  }
  return true;
}

}  // namespace

gboolean on_deadline(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  g_main_loop_quit(context->loop);
  return G_SOURCE_REMOVE;
}

int run_driver(int argc, char **argv) {
  openlog(kLogIdent, 0, LOG_USER);

  // The type system of GObject sets itself up: nothing to initialise first.
  RunContext context;
  context.producer = event_producer_new(kProducerName);

  gboolean add = FALSE;
  gboolean remove = FALSE;
  if (!parse_command_line(&argc, &argv, &context, &add, &remove)) return 1;

  context.mode = add;
  context.loop = g_main_loop_new(nullptr, FALSE);
  {
    AttachedSource deadline(g_timeout_source_new(kDeadlineMs), on_deadline, &context);
    AttachedSource pass(g_idle_source_new(), add ? add_pass : remove_pass, &context);
    g_main_loop_run(context.loop);
  }
  // Answers still outstanding are abandoned with the producer.
  if (context.producer != nullptr) {
    event_producer_free(context.producer);
    context.producer = nullptr;
  }
  return context.success != 0 ? 0 : 1;
}
