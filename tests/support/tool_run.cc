#include "tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <glib.h>
#include <gtest/gtest.h>

#include "unique_fd.h"

#ifndef TOOL_PATH
#error "TOOL_PATH must name the tool binary"
#endif

namespace {

// The tool's command line, behind the wrapper named by $TOOL_WRAPPER (such as
// valgrind with its options) when the test run sets one.
std::vector<std::string> tool_command(const std::vector<std::string> &args) {
  std::vector<std::string> argv;
  if (const gchar *wrapper = g_getenv("TOOL_WRAPPER")) {
    g_auto(GStrv) words = nullptr;
    if (g_shell_parse_argv(wrapper, nullptr, &words, nullptr)) {
      for (gchar **w = words; *w != nullptr; ++w) argv.emplace_back(*w);
    }
  }
  argv.emplace_back(TOOL_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<gchar *> c_argv(const std::vector<std::string> &argv) {
  std::vector<gchar *> out;
  out.reserve(argv.size() + 1);
  for (const std::string &arg : argv) out.push_back(const_cast<gchar *>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

bool under_wrapper() {
  return g_getenv("TOOL_WRAPPER") != nullptr;
}

// Reaps |pid| into |wait_status|, waiting at most |timeout| seconds. Returns
// false when it had to be killed, or is not a child of ours.
bool reap_within(int pid, double timeout, int *wait_status) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(timeout * 1e6);
  for (;;) {
    pid_t done = waitpid(pid, wait_status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (g_get_monotonic_time() >= end) break;
    g_usleep(1000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, wait_status, 0) < 0 && errno == EINTR) {
  }
  ADD_FAILURE() << "the tool still ran after " << timeout << " s and was killed";
  return false;
}

struct OutputFds {
  int out, err;
};

// Runs in the child before it executes the tool: standard output and error
// go to the files the test reads afterwards.
void redirect_output(gpointer data) {
  auto *fds = static_cast<const OutputFds *>(data);
  if (dup2(fds->out, STDOUT_FILENO) < 0 || dup2(fds->err, STDERR_FILENO) < 0) _exit(127);
}

int open_or_fail(const std::string &path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0) << "cannot open " << path;
  return fd;
}

}  // namespace

double kill_timeout_seconds() {
  return under_wrapper() ? 600 : 30;
}

::testing::AssertionResult ended_before_deadline(const ToolResult &result) {
  if (!under_wrapper()) {
    if (result.seconds < 2.5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run took " << result.seconds << " s";
  }
  // The deadline is armed after openlog, so a run it ended took 3 s or more
  // by the tool's own clock, however slow the wrapper.
  if (result.run_seconds >= 0 && result.run_seconds < 2.9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the tool ran " << result.run_seconds << " s from openlog to exit (-1: no normal exit)";
}

::testing::AssertionResult ended_at_deadline(const ToolResult &result) {
  const double latest = under_wrapper() ? 15 : 4.5;
  if (result.seconds >= 2.9 && result.seconds <= latest) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the run took " << result.seconds << " s, not 2.9 to " << latest << " s";
}

int start_tool(const std::vector<std::string> &args, const std::string &registry) {
  std::vector<std::string> argv = tool_command(args);
  std::vector<gchar *> argv_c = c_argv(argv);
  gchar **env = g_environ_setenv(g_get_environ(), "EVENT2_REGISTRY_DIR", registry.c_str(), TRUE);
  GPid pid = 0;
  GError *error = nullptr;
  gboolean spawned =
      g_spawn_async(nullptr, argv_c.data(), env,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                             G_SPAWN_STDOUT_TO_DEV_NULL),
                    nullptr, nullptr, &pid, &error);
  g_strfreev(env);
  EXPECT_TRUE(spawned) << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  return spawned ? pid : -1;
}

int wait_tool(int pid) {
  int status = 0;
  if (pid <= 0 || !reap_within(pid, kill_timeout_seconds(), &status)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolResult run_tool(const std::vector<std::string> &args, const ToolOptions &options) {
  TempDir scratch;
  std::string capture = scratch / "log";

  std::vector<std::string> argv = tool_command(args);
  std::vector<gchar *> argv_c = c_argv(argv);

  gchar **env = g_get_environ();
  auto set = [&env](const char *name, const std::string &value) {
    env = g_environ_setenv(env, name, value.c_str(), TRUE);
  };
  set("LOG_CAPTURE_FILE", capture);
  set("LD_PRELOAD", options.preload.empty()
                        ? std::string(LOG_CAPTURE_LIBRARY)
                        : std::string(LOG_CAPTURE_LIBRARY) + ":" + options.preload);
  env = g_environ_unsetenv(env, "EVENT2_REGISTRY_DIR");
  if (!options.registry.empty()) set("EVENT2_REGISTRY_DIR", options.registry);
  if (options.library == EventLibrary::kFake) {
    set("LD_LIBRARY_PATH", FAKE_EVENT2_DIR);
    if (!options.fake_answer.empty()) set("FAKE_EVENT2_ANSWER", options.fake_answer);
    if (!options.fake_calls.empty()) set("FAKE_EVENT2_CALLS", options.fake_calls);
  }
  for (const auto &[name, value] : options.env) set(name.c_str(), value);

  // Output goes to files, so that a run is bounded by the kill timeout alone.
  const std::string out_path = scratch / "out";
  const std::string err_path = scratch / "err";
  UniqueFd out_fd(open_or_fail(out_path, O_WRONLY | O_CREAT | O_TRUNC));
  UniqueFd err_fd(open_or_fail(err_path, O_WRONLY | O_CREAT | O_TRUNC));
  OutputFds output{out_fd.get(), err_fd.get()};

  ToolResult result;
  GPid pid = 0;
  GError *error = nullptr;
  gint64 start = g_get_monotonic_time();
  gboolean spawned =
      out_fd.valid() && err_fd.valid() &&
      g_spawn_async(nullptr, argv_c.data(), env,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                    redirect_output, &output, &pid, &error);
  out_fd.reset();
  err_fd.reset();
  g_strfreev(env);
  EXPECT_TRUE(spawned) << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  gint wait_status = 0;
  if (spawned) {
    result.killed = !reap_within(pid, kill_timeout_seconds(), &wait_status);
    if (!result.killed && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  }
  result.seconds = static_cast<double>(g_get_monotonic_time() - start) / 1e6;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  CapturedLog log = read_captured_log(capture);
  result.openlog = log.openlog;
  result.log = log.lines;
  result.journal = log.journal;
  result.run_seconds = log.run_seconds;
  return result;
}
