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


ToolResult run_tool(const std::vector<std::string> &args, const ToolOptions &options) {
  TempDir scratch;
  std::string capture = scratch / "log";

  std::vector<std::string> argv{TOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<gchar *> argv_c;
  for (const std::string &arg : argv) argv_c.push_back(const_cast<gchar *>(arg.c_str()));
  argv_c.push_back(nullptr);

  gchar **env = g_get_environ();
  auto set = [&env](const char *name, const std::string &value) {
    env = g_environ_setenv(env, name, value.c_str(), TRUE);
  };
  set("LOG_CAPTURE_FILE", capture);
  set("LD_PRELOAD", options.preload.empty() ? std::string(LOG_CAPTURE_LIBRARY)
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
  gboolean spawned = g_spawn_sync(nullptr, argv_c.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr,
                                  &out, &err, &wait_status, &error);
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
