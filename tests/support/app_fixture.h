// A test with an application directory, a registry and a call record of its
// own, for running the tool on them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_run.h"

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() { make_dir(app()); }

  std::string app() const { return dir_ / "app"; }
  std::string registry() const { return dir_ / "registry"; }
  std::string calls() const { return dir_ / "calls"; }

  // Runs the tool in |mode| ("-a" or "-r") on app(), against registry() and,
  // with the fake, recording its calls in calls().
  ToolResult run_mode(const std::string &mode, ToolOptions options = {}) const {
    if (options.registry.empty()) options.registry = registry();
    if (options.library == EventLibrary::kFake) options.fake_calls = calls();
    return run_tool({"-d", app(), "-n", "App", mode}, options);
  }

  TempDir dir_;
};
