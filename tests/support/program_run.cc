/*
 * Builds command lines for child processes, runs them and collects what they leave behind.
 * run_program puts the wrapper in front and hands over to run_command, which spawns the child with
 * its output sent to files, waits through reap_within and then reads the files back.
 * bound_by_modes changes a command line instead of running it, so it is applied after
 * wrapped_command and before run_command.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "common/unique_fd.h"
#include "tests/support/files.h"

namespace {

struct OutputFds {
  int out, err;
};

// Runs in the child before it executes the program: standard output and error
// go to the files the test reads afterwards.
void redirect_output(gpointer data) {
  auto *fds = static_cast<const OutputFds *>(data);
  // dup2 leaves close-on-exec off on the copies, so these two stay open in the program while the
  // originals close. _exit skips the exit handlers and stdio buffers inherited from the test
  // process.
  if (dup2(fds->out, STDOUT_FILENO) < 0 || dup2(fds->err, STDERR_FILENO) < 0) _exit(127);
}

int open_or_fail(const std::string &path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0) << "cannot open " << path;
  return fd;
}

}  // namespace

bool under_wrapper() {
  return g_getenv("TOOL_WRAPPER") != nullptr;
}

double kill_timeout_seconds() {
  return under_wrapper() ? 600 : 30;
}

std::vector<std::string> wrapped_command(const std::string &program,
                                         const std::vector<std::string> &args) {
  std::vector<std::string> argv;
  if (const gchar *wrapper = g_getenv("TOOL_WRAPPER")) {
    g_auto(GStrv) words = nullptr;
    // Words are split by shell quoting rules, without running a shell. A value that does not parse
    // adds nothing.
    if (g_shell_parse_argv(wrapper, nullptr, &words, nullptr)) {
      for (gchar **w = words; *w != nullptr; ++w) argv.emplace_back(*w);
    }
  }
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The strings are not copied: |argv| must outlive the result and stay unchanged while it is in
// use.
std::vector<gchar *> c_argv(const std::vector<std::string> &argv) {
  std::vector<gchar *> out;
  out.reserve(argv.size() + 1);
  for (const std::string &arg : argv) out.push_back(const_cast<gchar *>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

// Polls every millisecond against the monotonic clock, which changes to the system time do not
// move. The child is checked before the clock, so one that has already ended is reaped even with a
// timeout of 0.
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
  // Blocks until the killed child is reaped, so that it does not stay behind as a zombie; a signal
  // only restarts the wait.
  while (waitpid(pid, wait_status, 0) < 0 && errno == EINTR) {
  }
  ADD_FAILURE() << "the program still ran after " << timeout << " s and was killed";
  return false;
}

std::optional<std::vector<std::string>> bound_by_modes(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  g_autofree gchar *setpriv = g_find_program_in_path("setpriv");
  if (setpriv == nullptr) return std::nullopt;
  // On exec, a root process gains capabilities from its bounding set, so leaving these two out
  // withholds them from the program.
  std::vector<std::string> bound = {setpriv, "--bounding-set=-dac_override,-dac_read_search", "--"};
  std::vector<std::string> probe = bound;
  probe.emplace_back("true");
  // A trial run of "true" tells a refusal by setpriv from a failure of the real program.
  if (run_command(probe).status != 0) return std::nullopt;
  for (std::string &word : argv) bound.push_back(std::move(word));
  return bound;
}

ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                          gchar **env, const std::string &out_to) {
  return run_command(wrapped_command(program, args), env, out_to);
}

ProgramResult run_command(const std::vector<std::string> &argv, gchar **env,
                          const std::string &out_to) {
  TempDir scratch;
  std::vector<gchar *> argv_c = c_argv(argv);

  // Output goes to files, so that a run is bounded by the kill timeout alone.
  const std::string out_path = scratch / "out";
  const std::string err_path = scratch / "err";
  UniqueFd out_fd(open_or_fail(out_to.empty() ? out_path : out_to, O_WRONLY | O_CREAT | O_TRUNC));
  UniqueFd err_fd(open_or_fail(err_path, O_WRONLY | O_CREAT | O_TRUNC));
  OutputFds output{out_fd.get(), err_fd.get()};

  ProgramResult result;
  GPid pid = 0;
  GError *error = nullptr;
  const gint64 start = g_get_monotonic_time();
  const gboolean spawned =
      out_fd.valid() && err_fd.valid() &&
      g_spawn_async(nullptr, argv_c.data(), env,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                    redirect_output, &output, &pid, &error);
  out_fd.reset();
  err_fd.reset();
  EXPECT_TRUE(spawned) << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  gint wait_status = 0;
  if (spawned) {
    result.killed = !reap_within(pid, kill_timeout_seconds(), &wait_status);
    // A child ended by a signal has no exit status, so the result keeps its -1.
    if (!result.killed && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  }
  result.seconds = static_cast<double>(g_get_monotonic_time() - start) / 1e6;
  // A target such as /dev/full must not be read back: it yields zero bytes without end.
  if (out_to.empty()) result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}
