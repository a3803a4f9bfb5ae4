// The registry under faults: runs killed at random moments, and runs at the
// same time on the same and on other applications.
#include <signal.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/registry_view.h"
#include "tests/support/tool_run.h"

namespace {

using Registry = std::map<std::string, std::string>;

// An application directory of |files| declaration files; |version| changes
// every value, so that two versions of one application differ in content.
void make_application(const std::string &dir, const std::string &prefix, int files, int version) {
  make_dir(dir);
  for (int i = 0; i < files; ++i) {
    std::string document = "<Declaration>";
    for (int k = 0; k < 20; ++k) {
      document += "<Item><Key NameSpace=\"tns1:Device\" NiceName=\"Key ";
      document += std::to_string(k);
      document += "\">key";
      document += std::to_string(k);
      document += "</Key><Integer NiceName=\"Count\">";
      document += std::to_string(version * 1000 + i);
      document += "</Integer><Tag>data</Tag></Item>";
    }
    document += "</Declaration>";
    std::string path = dir + "/";
    path += prefix;
    path += std::to_string(i);
    path += ".xml";
    write_file(path, document);
  }
}

Registry registered_alone(const TempDir &dir, const std::string &app, const std::string &name) {
  const std::string registry = dir / ("alone-" + name);
  int status = wait_tool(start_tool({"-d", app, "-n", name, "-a"}, registry));
  EXPECT_EQ(status, 0);
  return registry_contents(registry);
}

// The number of files comes from the build (EDH_KILL_TEST_FILES): fewer in
// cross builds, whose tests run under emulation, many times slower.
#ifndef KILL_TEST_FILES
#error "KILL_TEST_FILES must give the number of files of the kill test"
#endif

TEST(Robustness, KilledRunsLeaveOnlyWholeDeclarations) {
  TempDir dir;
  const std::string app = dir / "app";
  const int files = KILL_TEST_FILES;
  make_application(app, "decl", files, 1);
  const std::string registry = dir / "registry";

  // The uninterrupted run: what every declaration must look like, and how
  // long a run takes, to spread the kills over it.
  gint64 start = g_get_monotonic_time();
  ASSERT_EQ(wait_tool(start_tool({"-d", app, "-n", "Big", "-a"}, dir / "reference")), 0);
  const gint64 full_run_us = g_get_monotonic_time() - start;
  const Registry reference = registry_files(dir / "reference");
  ASSERT_EQ(reference.size(), static_cast<size_t>(files));

  // A fixed seed: a failing trial can be run again as it was.
  std::mt19937 random(20261222);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  std::uniform_int_distribution<gint64> moment(0, full_run_us);
  const int trials = 60;
  int killed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    int pid = start_tool({"-d", app, "-n", "Big", "-a"}, registry);
    g_usleep(static_cast<gulong>(moment(random)));
    if (kill(pid, SIGKILL) == 0) killed += wait_tool(pid) == -1 ? 1 : 0;
    // Whatever was stored is whole: equal to the uninterrupted version.
    for (const auto &[name, text] : registry_files(registry)) {
      ASSERT_EQ(reference.count(name), 1u) << name;
      ASSERT_EQ(text, reference.at(name)) << "trial " << trial << ": " << name;
    }
    for (const std::string &entry : producer_entries(registry)) {
      ASSERT_TRUE(registry_is_declaration_file(entry.c_str()) || entry.rfind(".tmp-", 0) == 0)
          << entry;
    }
  }
  // Kills spread over the reference run's length; on a loaded machine some
  // runs finish first, but most must have been cut short.
  EXPECT_GE(killed, trials / 4) << "too few runs were killed mid-way";
  printf("%d of %d runs killed mid-way\n", killed, trials);

  // A full run afterwards leaves the registry as if nothing had happened,
  // leftovers of the killed runs included.
  ASSERT_EQ(wait_tool(start_tool({"-d", app, "-n", "Big", "-a"}, registry)), 0);
  EXPECT_EQ(registry_files(registry), reference);
  for (const std::string &entry : producer_entries(registry)) {
    EXPECT_TRUE(registry_is_declaration_file(entry.c_str())) << entry;
  }
}

TEST(Robustness, ConcurrentRunsLeaveEachDeclarationWholeFromOneRun) {
  TempDir dir;
  const int files = 300;
  // Two versions of one application (same names), and three other ones.
  make_application(dir / "shared-v1", "shared", files, 1);
  make_application(dir / "shared-v2", "shared", files, 2);
  make_application(dir / "b", "b", files, 3);
  make_application(dir / "c", "c", files, 4);
  make_application(dir / "d", "d", files, 5);
  const Registry v1 = registered_alone(dir, dir / "shared-v1", "v1");
  const Registry v2 = registered_alone(dir, dir / "shared-v2", "v2");
  Registry others;
  for (const char *app : {"b", "c", "d"}) {
    Registry alone = registered_alone(dir, dir / app, app);
    others.insert(alone.begin(), alone.end());
  }

  const std::string registry = dir / "registry";
  const char *apps[] = {"shared-v1", "shared-v2", "shared-v1", "shared-v2", "b", "c", "d", "b"};
  std::vector<int> pids;
  for (const char *app : apps)
    pids.push_back(start_tool({"-d", dir / app, "-n", app, "-a"}, registry));
  for (int pid : pids) EXPECT_EQ(wait_tool(pid), 0);

  Registry result = registry_contents(registry);
  EXPECT_EQ(result.size(), v1.size() + others.size());
  for (const auto &[name, text] : result) {
    if (others.count(name) != 0) {
      EXPECT_EQ(text, others.at(name)) << name;
    } else {
      ASSERT_EQ(v1.count(name), 1u) << name;
      EXPECT_TRUE(text == v1.at(name) || text == v2.at(name)) << name;
    }
  }
  for (const std::string &entry : producer_entries(registry)) {
    EXPECT_TRUE(registry_is_declaration_file(entry.c_str())) << entry;
  }
}

}  // namespace
