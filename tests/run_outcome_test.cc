// How a run of the real binary ends, in both modes, against the scriptable
// fake: for each kind of application directory and each way the event system
// answers, the exit status, the requests, the log lines, and whether the run
// ended early or at its deadline.
#include <glib.h>
#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>
#include <cstdint>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/app_fixture.h"
#include "tests/support/tool_run.h"

namespace {

const std::string kFixtures = FIXTURES_DIR;

enum class Directory : std::uint8_t {
  kMissing,        // -d names nothing
  kEmptyName,      // -d ""
  kRegularFile,    // -d names a file
  kLinkLoop,       // -d names a symbolic link to itself
  kEmpty,          // an empty directory
  kOneFile,        // temp.xml, valid
  kTwoFiles,       // temp.xml and door.xml, valid
  kSubdirectory,   // only data/, which holds a valid file
  kInvalidFile,    // only bad.xml, whose root is wrong
  kFilesAndOther,  // one.xml, two (valid) and the subdirectory data/
};

enum class Ending : std::uint8_t {
  kEarly,     // on the last answer, or at once when nothing is pending
  kDeadline,  // when the deadline fires
  kSlowPass,  // the pass outlasts the deadline, which fires as soon as it returns
};

// How long the pass stalls in the kSlowPass cases.
constexpr char kStallMs[] = "3500";

struct OutcomeCase {
  const char *label;
  const char *mode;  // "-a" or "-r"
  Directory directory;
  const char *answers;  // the fake's answers: "ok", "error", "silent" or "first"
  int status;
  std::vector<std::string> requests;  // sorted: listing order is the file system's
  std::vector<std::string> log;       // messages at LOG_WARNING; APP is app(), DIR its parent
  Ending ending;
};

void PrintTo(const OutcomeCase &c, std::ostream *out) {
  *out << c.label;
}

class RunOutcome : public AppFixture, public ::testing::WithParamInterface<OutcomeCase> {
 protected:
  void copy_fixture(const std::string &fixture, const std::string &path) {
    write_file(path, read_file(kFixtures + "/" + fixture));
  }

  // Fills the application's directory; returns what -d names.
  std::string prepare(Directory directory) {
    switch (directory) {
      case Directory::kMissing: return dir_ / "missing";
      case Directory::kEmptyName: return "";
      case Directory::kRegularFile: write_file(dir_ / "file", ""); return dir_ / "file";
      case Directory::kLinkLoop:
        EXPECT_EQ(symlink("loop", (dir_ / "loop").c_str()), 0);
        return dir_ / "loop";
      case Directory::kEmpty: break;
      case Directory::kOneFile: copy_fixture("valid/temp.xml", app() + "/temp.xml"); break;
      case Directory::kTwoFiles:
        copy_fixture("valid/temp.xml", app() + "/temp.xml");
        copy_fixture("valid/door.xml", app() + "/door.xml");
        break;
      case Directory::kSubdirectory:
        make_dir(app() + "/data");
        copy_fixture("valid/temp.xml", app() + "/data/temp.xml");
        break;
      case Directory::kInvalidFile:
        copy_fixture("invalid/wrong-root.xml", app() + "/bad.xml");
        break;
      case Directory::kFilesAndOther:
        copy_fixture("valid/temp.xml", app() + "/one.xml");
        copy_fixture("valid/door.xml", app() + "/two");
        make_dir(app() + "/data");
        break;
    }
    return app();
  }

  // The fake's add and remove requests, sorted.
  std::vector<std::string> requests() const {
    std::vector<std::string> found;
    for (const std::string &line : read_lines(calls())) {
      if (line.rfind("add ", 0) == 0 || line.rfind("remove ", 0) == 0) found.push_back(line);
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

std::vector<std::string> sorted_messages(const std::vector<LogLine> &lines) {
  std::vector<std::string> messages;
  for (const LogLine &line : lines) {
    EXPECT_EQ(line.priority, LOG_WARNING) << line.message;
    messages.push_back(line.message);
  }
  std::sort(messages.begin(), messages.end());
  return messages;
}

TEST_P(RunOutcome, StatusRequestsLogAndEnd) {
  const OutcomeCase &c = GetParam();
  const std::string directory = prepare(c.directory);
  ToolOptions options{
      .library = EventLibrary::kFake, .fake_answer = c.answers, .fake_calls = calls()};
  if (c.ending == Ending::kSlowPass) {
    options.preload = STALL_SHIM_LIBRARY;
    options.env = {{"STALL_MS", kStallMs}};
  }
  ToolResult result = run_tool({"-d", directory, "-n", "App", c.mode}, options);
  EXPECT_FALSE(result.killed);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(requests(), c.requests);
  std::vector<std::string> log;
  for (std::string message : c.log) {
    if (size_t at = message.find("APP"); at != std::string::npos) message.replace(at, 3, app());
    if (size_t at = message.find("DIR"); at != std::string::npos)
      message.replace(at, 3, dir_.path());
    log.push_back(message);
  }
  std::sort(log.begin(), log.end());
  EXPECT_EQ(sorted_messages(result.log), log);
  if (c.ending == Ending::kEarly) {
    EXPECT_TRUE(ended_before_deadline(result));
  } else {
    EXPECT_TRUE(ended_at_deadline(result));
  }
  if (c.ending == Ending::kSlowPass) {
    EXPECT_GE(result.seconds, 3.5) << "the pass did not stall";
  }
  // The producer comes first and, once the loop has run, goes last.
  std::vector<std::string> all = read_lines(calls());
  ASSERT_FALSE(all.empty()) << "the tool made no call";
  EXPECT_EQ(all.front(), "producer_new kel_install");
  EXPECT_EQ(all.back(), "producer_free");
}

const std::string kNotOpened = "Could not open directory ";
const std::string kAddFailed = "Could not add declaration: scripted failure to add ";
const std::string kRemoveFailed = "Could not remove declaration: scripted failure to remove ";

INSTANTIATE_TEST_SUITE_P(
    Modes, RunOutcome,
    ::testing::Values(
        // A directory that cannot be listed: nothing to add is no failure, but
        // nothing can be withdrawn either. Only a missing one goes unsaid in
        // add mode: an application without declarations.
        OutcomeCase{"AddMissing", "-a", Directory::kMissing, "silent", 0, {}, {}, Ending::kEarly},
        OutcomeCase{
            "AddEmptyName", "-a", Directory::kEmptyName, "silent", 0, {}, {}, Ending::kEarly},
        OutcomeCase{"AddNotADirectory",
                    "-a",
                    Directory::kRegularFile,
                    "silent",
                    0,
                    {},
                    {kNotOpened + "\"DIR/file\" to add declarations: Not a directory\n"},
                    Ending::kEarly},
        OutcomeCase{
            "AddLinkLoop",
            "-a",
            Directory::kLinkLoop,
            "silent",
            0,
            {},
            {kNotOpened + "\"DIR/loop\" to add declarations: Too many levels of symbolic links\n"},
            Ending::kEarly},
        OutcomeCase{
            "RemoveMissing",
            "-r",
            Directory::kMissing,
            "silent",
            1,
            {},
            {kNotOpened + "\"DIR/missing\" to remove declarations: No such file or directory\n"},
            Ending::kEarly},
        OutcomeCase{"RemoveEmptyName",
                    "-r",
                    Directory::kEmptyName,
                    "silent",
                    1,
                    {},
                    {kNotOpened + "\"\" to remove declarations: No such file or directory\n"},
                    Ending::kEarly},
        OutcomeCase{"RemoveNotADirectory",
                    "-r",
                    Directory::kRegularFile,
                    "silent",
                    1,
                    {},
                    {kNotOpened + "\"DIR/file\" to remove declarations: Not a directory\n"},
                    Ending::kEarly},
        OutcomeCase{"RemoveLinkLoop",
                    "-r",
                    Directory::kLinkLoop,
                    "silent",
                    1,
                    {},
                    {kNotOpened +
                     "\"DIR/loop\" to remove declarations: Too many levels of symbolic links\n"},
                    Ending::kEarly},
        // Nothing pending: the pass itself ends the run.
        OutcomeCase{"AddEmpty", "-a", Directory::kEmpty, "silent", 0, {}, {}, Ending::kEarly},
        OutcomeCase{"RemoveEmpty", "-r", Directory::kEmpty, "silent", 0, {}, {}, Ending::kEarly},
        OutcomeCase{"AddSubdirectoryOnly",
                    "-a",
                    Directory::kSubdirectory,
                    "silent",
                    0,
                    {},
                    {},
                    Ending::kEarly},
        OutcomeCase{
            "AddInvalidFile",
            "-a",
            Directory::kInvalidFile,
            "silent",
            1,
            {},
            {"Expected Declaration, found Declarations", "Failed to parse file: APP/bad.xml",
             "File bad.xml is not a valid declaration xml\n"},
            Ending::kEarly},
        // Answered requests: the last answer ends the run.
        OutcomeCase{"AddOne", "-a", Directory::kOneFile, "ok", 0, {"add temp"}, {}, Ending::kEarly},
        OutcomeCase{"AddTwo",
                    "-a",
                    Directory::kTwoFiles,
                    "ok",
                    0,
                    {"add door", "add temp"},
                    {},
                    Ending::kEarly},
        OutcomeCase{
            "RemoveOne", "-r", Directory::kOneFile, "ok", 0, {"remove temp"}, {}, Ending::kEarly},
        OutcomeCase{"RemoveTwo",
                    "-r",
                    Directory::kTwoFiles,
                    "ok",
                    0,
                    {"remove door", "remove temp"},
                    {},
                    Ending::kEarly},
        OutcomeCase{"RemoveEveryKindOfEntry",
                    "-r",
                    Directory::kFilesAndOther,
                    "ok",
                    0,
                    {"remove data", "remove one", "remove two"},
                    {},
                    Ending::kEarly},
        OutcomeCase{"AddSkipsTheSubdirectory",
                    "-a",
                    Directory::kFilesAndOther,
                    "ok",
                    0,
                    {"add one", "add two"},
                    {},
                    Ending::kEarly},
        // Refused requests count down like answered ones, and each is logged;
        // the status stays that of the scan.
        OutcomeCase{"AddOneRefused",
                    "-a",
                    Directory::kOneFile,
                    "error",
                    0,
                    {"add temp"},
                    {kAddFailed + "\"temp\"\n"},
                    Ending::kEarly},
        OutcomeCase{"AddTwoRefused",
                    "-a",
                    Directory::kTwoFiles,
                    "error",
                    0,
                    {"add door", "add temp"},
                    {kAddFailed + "\"door\"\n", kAddFailed + "\"temp\"\n"},
                    Ending::kEarly},
        OutcomeCase{"RemoveOneRefused",
                    "-r",
                    Directory::kOneFile,
                    "error",
                    0,
                    {"remove temp"},
                    {kRemoveFailed + "\"temp\"\n"},
                    Ending::kEarly},
        OutcomeCase{"RemoveThreeRefused",
                    "-r",
                    Directory::kFilesAndOther,
                    "error",
                    0,
                    {"remove data", "remove one", "remove two"},
                    {kRemoveFailed + "\"data\"\n", kRemoveFailed + "\"one\"\n",
                     kRemoveFailed + "\"two\"\n"},
                    Ending::kEarly},
        OutcomeCase{"RemoveInvalidFileRefused",
                    "-r",
                    Directory::kInvalidFile,
                    "error",
                    0,
                    {"remove bad"},
                    {kRemoveFailed + "\"bad\"\n"},
                    Ending::kEarly},
        // Requests never answered: the deadline ends the run, one line says
        // how many of the requests went unanswered, and the status is that of
        // the scan alone.
        OutcomeCase{"AddOneUnanswered",
                    "-a",
                    Directory::kOneFile,
                    "silent",
                    0,
                    {"add temp"},
                    {"Add requests unanswered at the deadline: 1 of 1\n"},
                    Ending::kDeadline},
        OutcomeCase{"AddTwoUnanswered",
                    "-a",
                    Directory::kTwoFiles,
                    "silent",
                    0,
                    {"add door", "add temp"},
                    {"Add requests unanswered at the deadline: 2 of 2\n"},
                    Ending::kDeadline},
        OutcomeCase{"AddFirstOfTwoAnswered",
                    "-a",
                    Directory::kTwoFiles,
                    "first",
                    0,
                    {"add door", "add temp"},
                    {"Add requests unanswered at the deadline: 1 of 2\n"},
                    Ending::kDeadline},
        OutcomeCase{"RemoveOneUnanswered",
                    "-r",
                    Directory::kOneFile,
                    "silent",
                    0,
                    {"remove temp"},
                    {"Remove requests unanswered at the deadline: 1 of 1\n"},
                    Ending::kDeadline},
        OutcomeCase{"RemoveSubdirectoryUnanswered",
                    "-r",
                    Directory::kSubdirectory,
                    "silent",
                    0,
                    {"remove data"},
                    {"Remove requests unanswered at the deadline: 1 of 1\n"},
                    Ending::kDeadline},
        OutcomeCase{"RemoveFirstOfThreeAnswered",
                    "-r",
                    Directory::kFilesAndOther,
                    "first",
                    0,
                    {"remove data", "remove one", "remove two"},
                    {"Remove requests unanswered at the deadline: 2 of 3\n"},
                    Ending::kDeadline},
        // The deadline counts from before the pass: a pass that outlasts it
        // finishes, and the deadline, due by then, ends the run before any
        // answer is taken, refusals included; the line says so.
        OutcomeCase{"AddSlowPass",
                    "-a",
                    Directory::kTwoFiles,
                    "error",
                    0,
                    {"add door", "add temp"},
                    {"Add requests unanswered at the deadline: 2 of 2\n"},
                    Ending::kSlowPass},
        OutcomeCase{"RemoveSlowPass",
                    "-r",
                    Directory::kOneFile,
                    "error",
                    0,
                    {"remove temp"},
                    {"Remove requests unanswered at the deadline: 1 of 1\n"},
                    Ending::kSlowPass}),
    [](const auto &test) { return std::string(test.param.label); });

}  // namespace
