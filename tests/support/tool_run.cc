/*
 * Starts the tool with a prepared environment and reports how the run went. run_tool and
 * run_tool_bound_by_modes build the command line and share run_tool_command, which sets up log
 * capture and the event library, runs the command to its end and merges the captured log into the
 * result. start_tool and wait_tool split a run in two, for tests that act while the tool is
 * running; they capture no log.
 */
#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <glib.h>
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

#ifndef TOOL_PATH
#error "TOOL_PATH must name the tool binary"
#endif

namespace {

// The tool's command line, behind the wrapper.
std::vector<std::string> tool_command(const std::vector<std::string> &args) {
  return wrapped_command(TOOL_PATH, args);
}

}  // namespace

::testing::AssertionResult ended_before_deadline(const ToolResult &result) {
  // Without a wrapper, wall time decides: 0.04 s passes, and 3.01 s, a run that waited for the
  // deadline, fails.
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
  // The lower bound leaves 0.1 s of tolerance below the 3 s deadline, while the upper one allows
  // for starting and ending the process.
  const double latest = under_wrapper() ? 15 : 4.5;
  if (result.seconds >= 2.9 && result.seconds <= latest) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the run took " << result.seconds << " s, not 2.9 to " << latest << " s";
}

int start_tool(const std::vector<std::string> &args, const std::string &registry) {
  std::vector<std::string> argv = tool_command(args);
  std::vector<gchar *> argv_c = c_argv(argv);
  // g_environ_setenv consumes the array and returns the one to use from then on, so only the last
  // one is freed.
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
  // A failed start_tool gives -1, which must not get through: waitpid would take it as any child,
  // and kill as every process it may signal.
  if (pid <= 0 || !reap_within(pid, kill_timeout_seconds(), &status)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Runs the tool's command line |argv| (the tool behind the wrapper, perhaps
// behind more) with its log captured.
ToolResult run_tool_command(const std::vector<std::string> &argv, const ToolOptions &options) {
  TempDir scratch;
  std::string capture = scratch / "log";

  gchar **env = g_get_environ();
  // Reassigns env on each call, since the array may move when it grows.
  auto set = [&env](const char *name, const std::string &value) {
    env = g_environ_setenv(env, name, value.c_str(), TRUE);
  };
  set("LOG_CAPTURE_FILE", capture);
  set("LD_PRELOAD", options.preload.empty()
                        ? std::string(LOG_CAPTURE_LIBRARY)
                        : std::string(LOG_CAPTURE_LIBRARY) + ":" + options.preload);
  // A registry set in the test's own environment must not reach the tool unless the options name
  // one.
  env = g_environ_unsetenv(env, "EVENT2_REGISTRY_DIR");
  if (!options.registry.empty()) set("EVENT2_REGISTRY_DIR", options.registry);
  if (options.library == EventLibrary::kFake) {
    set("LD_LIBRARY_PATH", FAKE_EVENT2_DIR);
    if (!options.fake_answer.empty()) set("FAKE_EVENT2_ANSWER", options.fake_answer);
    if (!options.fake_calls.empty()) set("FAKE_EVENT2_CALLS", options.fake_calls);
  }
  // Applied last, so these entries override any of the settings above.
  for (const auto &[name, value] : options.env) set(name.c_str(), value);

  // |argv| already holds the wrapper; run_program would add it a second time.
  ProgramResult run = run_command(argv, env, options.out_to);
  g_strfreev(env);
  ToolResult result;
  result.status = run.status;
  result.killed = run.killed;
  result.seconds = run.seconds;
  result.out = std::move(run.out);
  result.err = std::move(run.err);
  // Read only now that the process has ended, and before |scratch| goes out of scope.
  CapturedLog log = read_captured_log(capture);
  result.openlog = log.openlog;
  result.log = log.lines;
  result.journal = log.journal;
  result.run_seconds = log.run_seconds;
  return result;
}

}  // namespace

ToolResult run_tool(const std::vector<std::string> &args, const ToolOptions &options) {
  return run_tool_command(tool_command(args), options);
}

std::optional<ToolResult> run_tool_bound_by_modes(const std::vector<std::string> &args,
                                                  const ToolOptions &options) {
  // setpriv ends up in front of the wrapper, so the wrapper runs under the same limits as the
  // tool.
  std::optional<std::vector<std::string>> argv = bound_by_modes(tool_command(args));
  if (!argv) return std::nullopt;
  return run_tool_command(*argv, options);
}
