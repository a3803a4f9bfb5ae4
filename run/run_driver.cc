#include "run/run_driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "log/log_line.h"
#include "run/add_pass.h"
#include "run/remove_pass.h"
#include "run/run_context.h"

namespace {

constexpr char kProducerName[] = "kel_install";
constexpr char kProgramName[] = "event-declaration-handler";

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

enum class CommandLine : std::uint8_t {
  kRun,    // accepted: run the pass
  kShown,  // the version was asked for and printed
  kFault,  // a fault, its message printed
};

// Reads the command line into |context|.
// Both values are taken as bytes (a file name argument), not converted from
// the locale's character set: any name and any directory are accepted as
// given.
CommandLine parse_command_line(int *argc, char ***argv, RunContext *context, gboolean *add,
                               gboolean *remove) {
  gboolean version = FALSE;
  const GOptionEntry entries[] = {
      {"app_directory", 'd', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_FILENAME, &context->app_directory,
       "The directory of the application, -d <app_directory>", nullptr},
      {"app_name", 'n', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_FILENAME, &context->app_name,
       "The name of the application, -n <app_name>", nullptr},
      {"add", 'a', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_NONE, add, "add, -a <>", nullptr},
      {"remove", 'r', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_NONE, remove, "remove, -r <>", nullptr},
      // Hidden, so that the help reads as it always has.
      {"version", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &version, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  {
    g_autoptr(GOptionContext) options = g_option_context_new("");
    g_option_context_add_main_entries(options, entries, nullptr);
    g_autoptr(GError) error = nullptr;
    if (!g_option_context_parse(options, argc, argv, &error)) {
      (void)printf("%s\n", error->message);
      return CommandLine::kFault;
    }
  }
  // Asking for the version is no fault, whatever else is missing; a version
  // that cannot be written is, said where the output still goes.
  if (version) {
    if (printf("%s %s\n", kProgramName, EDH_PROJECT_VERSION) < 0 || fflush(stdout) != 0 ||
        ferror(stdout)) {
      (void)fprintf(stderr, "%s: cannot write the version: %s\n", kProgramName, g_strerror(errno));
      return CommandLine::kFault;
    }
    return CommandLine::kShown;
  }
  if (context->app_directory == nullptr) {
    print_fault("-d <app_directory> is mandatory\n");
    return CommandLine::kFault;
  }
  if (context->app_name == nullptr) {
    print_fault("-n <app_name> is mandatory\n");
    return CommandLine::kFault;
  }
  if (*add == *remove) {
    print_fault("-a and -r are not correctly set\n");
    return CommandLine::kFault;
  }
  return CommandLine::kRun;
}

// How long a run waits for the event system's answers, from the start of its
// loop.
constexpr guint kDeadlineMs = 3000;

// Says how many requests the deadline left unanswered, if it ended the run
// before every answer came. They may or may not have taken effect. Only the
// deadline ends a loop with requests outstanding: the pass and the last
// answer quit it at none.
void log_unanswered(const RunContext &context) {
  if (context.pending == 0) return;
  if (context.mode != 0) {
    log_line<LogKind::kAddUnanswered>(context.pending, context.issued);
  } else {
    log_line<LogKind::kRemoveUnanswered>(context.pending, context.issued);
  }
}

// Deadline handler: quits the run's loop; fires once. |data| is the RunContext.
gboolean on_deadline(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  g_main_loop_quit(context->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int run_driver(int argc, char **argv) {
  log_open();

  // The type system of GObject sets itself up: nothing to initialise first.
  RunContext context;
  context.producer = event_producer_new(kProducerName);

  gboolean add = FALSE;
  gboolean remove = FALSE;
  switch (parse_command_line(&argc, &argv, &context, &add, &remove)) {
    case CommandLine::kRun: break;
    case CommandLine::kShown: return 0;
    case CommandLine::kFault: return 1;
  }

  context.mode = add;
  LogApplicationScope log_application(context.app_name, context.app_directory);
  context.loop = g_main_loop_new(nullptr, FALSE);
  {
    AttachedSource deadline(g_timeout_source_new(kDeadlineMs), on_deadline, &context);
    AttachedSource pass(g_idle_source_new(), add ? add_pass : remove_pass, &context);
    g_main_loop_run(context.loop);
  }
  log_unanswered(context);
  // Answers still outstanding are abandoned with the producer.
  if (context.producer != nullptr) {
    event_producer_free(context.producer);
    context.producer = nullptr;
  }
  return context.success != 0 ? 0 : 1;
}
