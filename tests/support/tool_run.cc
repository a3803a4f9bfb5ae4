#include "tool_run.h"

#include <sys/wait.h>

#include <glib.h>
#include <gtest/gtest.h>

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

}  // namespace

bool ended_before_deadline(const ToolResult &result) {
  return g_getenv("TOOL_WRAPPER") != nullptr || result.seconds < 2.5;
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
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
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

  ToolResult result;
  gchar *out = nullptr;
  gchar *err = nullptr;
  gint wait_status = 0;
  GError *error = nullptr;
  gint64 start = g_get_monotonic_time();
  gboolean spawned = g_spawn_sync(nullptr, argv_c.data(), env, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &out, &err, &wait_status, &error);
  result.seconds = static_cast<double>(g_get_monotonic_time() - start) / 1e6;
  g_strfreev(env);
  EXPECT_TRUE(spawned) << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  result.out = out != nullptr ? out : "";
  result.err = err != nullptr ? err : "";
  g_free(out);
  g_free(err);
  if (spawned && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  CapturedLog log = read_captured_log(capture);
  result.openlog = log.openlog;
  result.log = log.lines;
  result.journal = log.journal;
  return result;
}
