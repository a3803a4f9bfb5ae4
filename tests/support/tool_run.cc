#include "tool_run.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

TempDir::TempDir() {
  GError *error = nullptr;
  gchar *made = g_dir_make_tmp("edh-test-XXXXXX", &error);
  if (made == nullptr) {
    ADD_FAILURE() << error->message;
    g_clear_error(&error);
    return;
  }
  path_ = made;
  g_free(made);
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests make unreadable entries too; give the owner back its rights first.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string &path, const std::string &contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  ASSERT_TRUE(file.good()) << "cannot write " << path;
}

std::string read_file(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void make_dir(const std::string &path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  ASSERT_FALSE(error) << "cannot create " << path << ": " << error.message();
}

std::vector<std::string> read_lines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}
