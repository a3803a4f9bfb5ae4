#include "doc/transcripts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// How long a command may run before it is killed.
constexpr gint64 kTimeoutUs = gint64{60} * 1000 * 1000;

// What a command printed, standard output and error as they came, and how
// it ended.
struct Printed {
  std::string output;
  int status = -1;
};

void merge_error_into_output(gpointer) {
  (void)dup2(STDOUT_FILENO, STDERR_FILENO);
}

// Runs |argv| in |directory| with |environment| added; false, with |why|,
// when it cannot be started or does not end in time.
bool run(const std::string &directory, const std::vector<std::string> &argv,
         const std::map<std::string, std::string> &environment, Printed *printed,
         std::string *why) {
  std::vector<gchar *> args;
  args.reserve(argv.size() + 1);
  for (const std::string &arg : argv) args.push_back(const_cast<gchar *>(arg.c_str()));
  args.push_back(nullptr);
  g_auto(GStrv) env = g_get_environ();
  for (const auto &[name, value] : environment)
    env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
  GPid pid = 0;
  gint out = -1;
  g_autoptr(GError) error = nullptr;
  const gboolean spawned = g_spawn_async_with_pipes(
      directory.c_str(), args.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, merge_error_into_output,
      nullptr, &pid, nullptr, &out, nullptr, &error);
  if (!spawned) {
    *why = error->message;
    return false;
  }
  const gint64 end = g_get_monotonic_time() + kTimeoutUs;
  bool timed_out = false;
  char buffer[4096];
  for (;;) {
    const gint64 left = end - g_get_monotonic_time();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd ready{out, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left / 1000) + 1) <= 0) continue;
    const ssize_t n = read(out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    printed->output.append(buffer, static_cast<std::size_t>(n));
  }
  (void)close(out);
  if (timed_out) (void)kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_spawn_close_pid(pid);
  if (timed_out) {
    *why = argv[0] + " did not end within 60 s";
    return false;
  }
  printed->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

// Removes |path| and all below it; links are removed, never followed.
void remove_tree(const std::string &path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// One step of a transcript: a command, shown as |shown| and run as |argv|
// with |environment|, or a file shown as |shown|, read at |path|.
struct Step {
  std::string shown;
  std::vector<std::string> argv;
  std::map<std::string, std::string> environment;
  std::string path;
};

}  // namespace

bool make_transcripts(const std::string &source_dir, const TranscriptPrograms &programs,
                      std::map<std::string, std::string> *transcripts, std::string *why) {
  // A registry of the run's own, empty at its start.
  const std::string registry = programs.work_dir + "/registry";
  remove_tree(registry);
  const std::string &tool = programs.tool;
  const std::string &validator = programs.validator;
  const std::vector<std::pair<std::string, std::vector<Step>>> kTranscripts = {
      {"validate-lamp",
       {{"event-declaration-validate example/mistakes/lamp.xml",
         {validator, "example/mistakes/lamp.xml"},
         {},
         ""}}},
      {"validate-lamp-json",
       {{"event-declaration-validate --format=json example/mistakes/lamp.xml",
         {validator, "--format=json", "example/mistakes/lamp.xml"},
         {},
         ""}}},
      {"explain-octal",
       {{"event-declaration-validate --explain number-octal",
         {validator, "--explain", "number-octal"},
         {},
         ""}}},
      {"validate-clean",
       {{"event-declaration-validate --strict example/lights",
         {validator, "--strict", "example/lights"},
         {},
         ""}}},
      {"example-lamp", {{"cat example/lights/lamp.xml", {}, {}, "example/lights/lamp.xml"}}},
      // The example application added with the stand-in, and one
      // declaration as the stand-in's registry holds it.
      {"add-example",
       {{"event-declaration-handler -d example/lights -n Lights -a",
         {tool, "-d", "example/lights", "-n", "Lights", "-a"},
         {{"EVENT2_REGISTRY_DIR", registry}},
         ""},
        {"cat \"$EVENT2_REGISTRY_DIR/kel_install/lamp.decl\"",
         {},
         {},
         registry + "/kel_install/lamp.decl"}}},
  };
  for (const auto &[name, steps] : kTranscripts) {
    std::string text;
    for (const Step &step : steps) {
      if (step.argv.empty()) {
        const std::string path = step.path[0] == '/' ? step.path : source_dir + "/" + step.path;
        g_autofree gchar *contents = nullptr;
        gsize length = 0;
        g_autoptr(GError) error = nullptr;
        if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
          *why = error->message;
          return false;
        }
        text += "$ " + step.shown + "\n" + std::string(contents, length);
        continue;
      }
      Printed printed;
      if (!run(source_dir, step.argv, step.environment, &printed, why)) return false;
      text += "$ " + step.shown + "; echo \"exit status: $?\"\n" + printed.output +
              "exit status: " + std::to_string(printed.status) + "\n";
    }
    (*transcripts)[name] = text;
  }
  return true;
}

std::string formatted_transcript(const std::string &text, bool roff) {
  if (!roff) return "```console\n" + text + "```\n";
  std::string out = ".PP\n.nf\n.RS\n";
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out + ".RE\n.fi\n";
}
