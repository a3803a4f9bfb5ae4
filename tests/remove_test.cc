// Remove mode of the real binary, against the stand-in registry and, where the
// event system's answers must be scripted, against the fake.
#include <gtest/gtest.h>
#include <syslog.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/app_fixture.h"
#include "tests/support/registry_fill.h"
#include "tests/support/registry_view.h"
#include "tests/support/tool_run.h"

namespace {

// Each test fills app() with entries, runs the tool in remove mode, then checks either what is
// left in registry() or, with the fake, the calls recorded in calls().
class RemoveTest : public AppFixture {
 protected:
  ToolResult remove(const ToolOptions &options = {}) const { return run_mode("-r", options); }

  // The fake's requests, sorted, since listing order is the file system's.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines = read_lines(calls());
    std::vector<std::string> found;
    // The trailing space keeps a request for an empty name, "remove ", and "add " is kept so that
    // an unexpected add in remove mode would show.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found), [](const auto &line) {
      return line.rfind("remove ", 0) == 0 || line.rfind("add ", 0) == 0;
    });
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(RemoveTest, WithdrawsOneDeclarationPerEntry) {
  // The first four names match what the entries below yield; "other-app" has no entry and must
  // survive.
  register_names(registry(), {"door", "README", "data", "Lights.XML", "other-app"});
  write_file(app() + "/door.xml", "<Declaration/>");
  write_file(app() + "/README", "not even XML");
  make_dir(app() + "/data");
  write_file(app() + "/Lights.XML", "");

  ToolResult result = remove();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.log.empty());
  std::map<std::string, std::string> left = registry_contents(registry());
  // An assertion, since begin() of an empty map must not be dereferenced.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->first, "other-app");
  EXPECT_TRUE(ended_before_deadline(result))
      << "the run waited for the deadline, not for the answers";
}

TEST_F(RemoveTest, NamesComeFromEveryKindOfEntry) {
  write_file(app() + "/a.xml", "");
  write_file(app() + "/a.xml.bak", "");
  write_file(app() + "/.xml", "");
  write_file(app() + "/Lights.XML", "");
  make_dir(app() + "/data");
  // The link's target does not exist, so its name can only come from the listing.
  ASSERT_EQ(symlink("/nonexistent", (app() + "/dangling").c_str()), 0);
  // Opening a FIFO to read normally blocks until a writer comes, so this entry would stall a run
  // that read its files.
  ASSERT_EQ(mkfifo((app() + "/fifo.xml").c_str(), 0600), 0);

  ToolResult result = remove({.library = EventLibrary::kFake});
  EXPECT_EQ(result.status, 0);
  // Names end at ".xml", matched by case: ".xml" gives "", both "a.xml" and "a.xml.bak" give "a",
  // and "Lights.XML" stays whole. Duplicates are requested twice, and capitals sort before small
  // letters.
  EXPECT_EQ(requests(),
            (std::vector<std::string>{"remove ", "remove Lights.XML", "remove a", "remove a",
                                      "remove dangling", "remove data", "remove fifo"}));
  std::vector<std::string> all = read_lines(calls());
  ASSERT_FALSE(all.empty()) << "the tool made no call";
  EXPECT_EQ(all.front(), "producer_new kel_install");
  EXPECT_EQ(all.back(), "producer_free");
}

TEST_F(RemoveTest, UnregisteredNamesAreLoggedButDoNotFailTheRun) {
  // Two entries yield "a" but it is registered once, so the second request finds nothing; "" was
  // never registered. That makes two warnings.
  register_names(registry(), {"a"});
  write_file(app() + "/a.xml", "");
  write_file(app() + "/a.xml.bak", "");
  write_file(app() + "/.xml", "");

  ToolResult result = remove();
  EXPECT_EQ(result.status, 0);
  std::vector<LogLine> expected = {
      {LOG_WARNING,
       "Could not remove declaration: no declaration \"\" is registered for producer "
       "\"kel_install\"\n"},
      {LOG_WARNING,
       "Could not remove declaration: no declaration \"a\" is registered for producer "
       "\"kel_install\"\n"},
  };
  // Warnings come in listing order; sorting by message puts \"\" before \"a\".
  std::sort(result.log.begin(), result.log.end(),
            [](const LogLine &l, const LogLine &r) { return l.message < r.message; });
  EXPECT_EQ(result.log, expected);
  EXPECT_TRUE(registry_contents(registry()).empty());
}

}  // namespace
