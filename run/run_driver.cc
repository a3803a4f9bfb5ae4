#include "run/run_driver.h"

#include <cstdio>

#include <glib-object.h>
#include <syslog.h>

#include "event/event_autoptr.h"
#include "log/log_line.h"
#include "run/add_pass.h"
#include "run/remove_pass.h"
#include "run/run_context.h"

namespace {

constexpr char kLogIdent[] = "Event declaration handler";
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

// The option strings the parser stores belong to the run: freed as it ends.
class OptionStrings {
 public:
  explicit OptionStrings(RunContext *context) : context_(context) {}
  ~OptionStrings() {
    g_free(context_->app_directory);
    g_free(context_->app_name);
  }
  OptionStrings(const OptionStrings &) = delete;
  OptionStrings &operator=(const OptionStrings &) = delete;

 private:
  RunContext *context_;
};

enum class CommandLine {
  kRun,    // accepted: run the pass
  kShown,  // the version was asked for and printed
  kFault,  // a fault, its message printed
};

// Reads the command line into |context|.
CommandLine parse_command_line(int *argc, char ***argv, RunContext *context, gboolean *add,
                               gboolean *remove) {
  gboolean version = FALSE;
  const GOptionEntry entries[] = {
      {"app_directory", 'd', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_STRING, &context->app_directory,
       "The directory of the application, -d <app_directory>", nullptr},
      {"app_name", 'n', G_OPTION_FLAG_IN_MAIN, G_OPTION_ARG_STRING, &context->app_name,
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
  // Asking for the version is no fault, whatever else is missing.
  if (version) {
    (void)printf("%s %s\n", kProgramName, EDH_PROJECT_VERSION);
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

}  // namespace

gboolean on_deadline(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  g_main_loop_quit(context->loop);
  return G_SOURCE_REMOVE;
}

void on_request_done(EventProducer * /*producer*/, gpointer data, GError *error) {
  auto *context = static_cast<RunContext *>(data);
  context->pending -= 1;
  if (error != nullptr) {
    if (context->mode != 0) {
      log_line(LogKind::kAddRefused, "Could not add declaration: %s\n", error->message);
    } else {
      log_line(LogKind::kRemoveRefused, "Could not remove declaration: %s\n", error->message);
    }
  }
  quit_if_idle(context);
}

void quit_if_idle(RunContext *context) {
  if (context->pending == 0) g_main_loop_quit(context->loop);
}

int run_driver(int argc, char **argv) {
#if !GLIB_CHECK_VERSION(2, 36, 0)
  g_type_init();  // GLib before 2.36 needs the type system set up by hand.
#endif
  openlog(kLogIdent, 0, LOG_USER);

  RunContext context;
  OptionStrings option_strings(&context);
  g_autoptr(EventProducer) producer = event_producer_new(kProducerName);
  context.producer = producer;

  gboolean add = FALSE;
  gboolean remove = FALSE;
  switch (parse_command_line(&argc, &argv, &context, &add, &remove)) {
    case CommandLine::kRun: break;
    case CommandLine::kShown: return 0;
    case CommandLine::kFault: return 1;
  }

  context.mode = add;
  LogApplicationScope log_application(context.app_name, context.app_directory);
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  context.loop = loop;
  {
    AttachedSource deadline(g_timeout_source_new(kDeadlineMs), on_deadline, &context);
    AttachedSource pass(g_idle_source_new(), add ? add_pass : remove_pass, &context);
    g_main_loop_run(loop);
  }
  // Answers still outstanding are abandoned with the producer.
  g_clear_pointer(&producer, event_producer_free);
  return context.success != 0 ? 0 : 1;
}
