#include "validate/validator_run.h"

#include <sys/wait.h>

#include <glib.h>
#include <gtest/gtest.h>

#ifndef VALIDATOR_PATH
#error "VALIDATOR_PATH must name the validator binary"
#endif

ValidatorResult run_validator(const std::vector<std::string> &args) {
  std::vector<std::string> argv;
  if (const gchar *wrapper = g_getenv("TOOL_WRAPPER")) {
    g_auto(GStrv) words = nullptr;
    if (g_shell_parse_argv(wrapper, nullptr, &words, nullptr)) {
      for (gchar **w = words; *w != nullptr; ++w) argv.emplace_back(*w);
    }
  }
  argv.emplace_back(VALIDATOR_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<gchar *> argv_c;
  argv_c.reserve(argv.size() + 1);
  for (const std::string &arg : argv) argv_c.push_back(const_cast<gchar *>(arg.c_str()));
  argv_c.push_back(nullptr);

  ValidatorResult result;
  gchar *out = nullptr;
  gchar *err = nullptr;
  gint wait_status = 0;
  GError *error = nullptr;
  gboolean spawned = g_spawn_sync(nullptr, argv_c.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &out, &err, &wait_status, &error);
  EXPECT_TRUE(spawned) << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  result.out = out != nullptr ? out : "";
  result.err = err != nullptr ? err : "";
  g_free(out);
  g_free(err);
  if (spawned && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  return result;
}
