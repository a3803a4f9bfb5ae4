// The real binary's lines through the journal's native protocol, captured at
// the process boundary: each kind with its message id and fields, the same
// text as the system log gets, and the system log wherever the journal is
// missing or refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/app_fixture.h"
#include "tests/support/tool_run.h"

#ifndef EDH_JOURNAL_BUILT
#error "EDH_JOURNAL_BUILT must say whether the tool sends to the journal"
#endif

namespace {

const std::string kFixtures = FIXTURES_DIR;

// The ids operators filter on; they must never change.
constexpr char kFileNotLoaded[] = "be33256b35ee4fe0a25fd26bb53efd62";
constexpr char kUnexpectedRoot[] = "aa6c17cdbc2544baa2a790acf3c00721";
constexpr char kUnexpectedItem[] = "4841130e252b423f890d7290767197f5";
constexpr char kKeyAttribute[] = "8e25a7b80cec46f491f628e901fe449c";
constexpr char kKeyWithoutBody[] = "7c47df4b628341ee80443b5ef319cfc7";
constexpr char kValueAttribute[] = "562ced6b22234714805a9a54ca95b478";
constexpr char kTagAttribute[] = "ec11b320b15c43f8bce0d118daf3dbcb";
constexpr char kTagWithoutBody[] = "2812b8b9a2c545cfbfc5a70e4cbcaaaa";
constexpr char kUnexpectedElement[] = "5d2e58d80e3e4c179eeb6398b2597f53";
constexpr char kFileNotParsed[] = "ef98bbb404fe4406862f1c0595adf137";
constexpr char kInvalidFile[] = "a98962cc81a042568b920d26ccdfaec4";
constexpr char kAddRefused[] = "2855f885650240a9b06154d0bc0fc714";
constexpr char kRemoveRefused[] = "4cf940763a8c4bddb823baa8f2865d49";
constexpr char kAddDirectoryNotOpened[] = "2f41e59da8e642bd901e8cd5dc7c7f8b";
constexpr char kRemoveDirectoryNotOpened[] = "5a0c763258cf46cf8a027c475ec57662";
constexpr char kAddUnanswered[] = "9e5b038d038c4d2d8b792fc51e1863ae";
constexpr char kRemoveUnanswered[] = "c108f65943864166bcf8c90442ca81b0";

// Format directives that must stay text, and bytes the native protocol must
// carry whole. Options must be text of the locale; file names can be anything.
const std::string kAppName = "Doors %s%n\n\t";
const std::string kBadFile = "bad %s\n\xff.xml";
// A regular file named as the application's directory.
const std::string kNotADirectory = "plain %s\n\xff";

struct JournalCase {
  const char *label;
  const char *fixture;            // copied to the application's directory as kBadFile, or NULL
  const char *mode;               // "-a" or "-r"
  bool fake_refuses;              // the fake event library, refusing every request
  std::vector<const char *> ids;  // the message id of each line, in order
  bool file_lines;                // whether the lines are about kBadFile
  bool fake_silent = false;       // the fake event library, answering no request
  bool unopenable = false;        // -d names the regular file kNotADirectory
};

class JournalLines : public AppFixture, public ::testing::WithParamInterface<JournalCase> {
 protected:
  JournalLines() {
    if (GetParam().unopenable) write_file(dir_ / kNotADirectory, "");
    if (GetParam().fixture != nullptr) {
      write_file(app() + "/" + kBadFile, read_file(kFixtures + "/" + GetParam().fixture));
    } else {
      write_file(app() + "/temp.xml", read_file(kFixtures + "/valid/temp.xml"));
    }
  }

  // What -d names.
  std::string directory() const { return GetParam().unopenable ? dir_ / kNotADirectory : app(); }

  // A run of the case's mode with the capture's journal in |journal| (empty:
  // no journal socket).
  ToolResult run(const std::string &journal) const {
    ToolOptions options{.registry = registry()};
    if (GetParam().fake_refuses || GetParam().fake_silent) {
      options.library = EventLibrary::kFake;
      options.fake_answer = GetParam().fake_refuses ? "error" : "silent";
      options.fake_calls = calls();
    }
    if (!journal.empty()) options.env["LOG_CAPTURE_JOURNAL"] = journal;
    return run_tool({"-d", directory(), "-n", kAppName, GetParam().mode}, options);
  }
};

std::string without_line_feed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST_P(JournalLines, JournalGetsEachLineWithItsIdAndFields) {
  if (!EDH_JOURNAL_BUILT) GTEST_SKIP() << "built without libsystemd";
  const JournalCase &c = GetParam();
  ToolResult plain = run("");
  ToolResult journal = run("accept");

  EXPECT_TRUE(plain.journal.empty()) << "no socket: the journal is never tried";
  ASSERT_EQ(plain.log.size(), c.ids.size());
  EXPECT_TRUE(journal.log.empty()) << "lines the journal took must not reach syslog too";
  ASSERT_EQ(journal.journal.size(), c.ids.size());
  EXPECT_EQ(journal.status, plain.status);
  for (size_t i = 0; i < c.ids.size(); ++i) {
    const JournalEntry &entry = journal.journal[i];
    SCOPED_TRACE(plain.log[i].message);
    EXPECT_EQ(entry.fields.at("MESSAGE"), without_line_feed(plain.log[i].message));
    EXPECT_EQ(entry.fields.at("MESSAGE_ID"), c.ids[i]);
    EXPECT_EQ(entry.fields.at("PRIORITY"), "4");
    EXPECT_EQ(entry.fields.at("SYSLOG_FACILITY"), "1");
    EXPECT_EQ(entry.fields.at("SYSLOG_IDENTIFIER"), "Event declaration handler");
    EXPECT_EQ(entry.fields.at("EDH_APP_NAME"), kAppName);
    EXPECT_EQ(entry.fields.at("EDH_APP_DIRECTORY"), directory());
    if (c.file_lines) {
      EXPECT_EQ(entry.fields.at("EDH_FILE"), app() + "/" + kBadFile);
      EXPECT_EQ(entry.names.size(), 8u);
    } else {
      EXPECT_EQ(entry.fields.count("EDH_FILE"), 0u) << "the line is about no file";
      EXPECT_EQ(entry.names.size(), 7u);
    }
  }
}

TEST_P(JournalLines, RefusingJournalLeavesTheSyslogLinesAsTheyWere) {
  if (!EDH_JOURNAL_BUILT) GTEST_SKIP() << "built without libsystemd";
  ToolResult plain = run("");
  ToolResult refused = run("refuse");
  EXPECT_EQ(refused.log, plain.log);
  EXPECT_EQ(refused.openlog, plain.openlog);
  EXPECT_EQ(refused.status, plain.status);
  ASSERT_EQ(refused.journal.size(), GetParam().ids.size()) << "every line tries the journal";
  for (const JournalEntry &entry : refused.journal) EXPECT_LT(entry.result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JournalLines,
    ::testing::Values(
        JournalCase{
            "load", "invalid/truncated.xml", "-a", false, {kFileNotLoaded, kInvalidFile}, true},
        JournalCase{"root",
                    "invalid/wrong-root.xml",
                    "-a",
                    false,
                    {kUnexpectedRoot, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"item",
                    "invalid/wrong-child.xml",
                    "-a",
                    false,
                    {kUnexpectedItem, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"key_attribute",
                    "invalid/key-unknown-attribute.xml",
                    "-a",
                    false,
                    {kKeyAttribute, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"key_body",
                    "invalid/key-without-body.xml",
                    "-a",
                    false,
                    {kKeyWithoutBody, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"value_attribute",
                    "invalid/value-first-attribute.xml",
                    "-a",
                    false,
                    {kValueAttribute, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"tag_attribute",
                    "invalid/tag-with-attribute.xml",
                    "-a",
                    false,
                    {kTagAttribute, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"tag_body",
                    "invalid/tag-without-body.xml",
                    "-a",
                    false,
                    {kTagWithoutBody, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"element",
                    "invalid/unexpected-element.xml",
                    "-a",
                    false,
                    {kUnexpectedElement, kFileNotParsed, kInvalidFile},
                    true},
        JournalCase{"add_refused", nullptr, "-a", true, {kAddRefused}, false},
        JournalCase{"remove_refused", nullptr, "-r", false, {kRemoveRefused}, false},
        JournalCase{
            "add_directory", nullptr, "-a", false, {kAddDirectoryNotOpened}, false, false, true},
        JournalCase{"remove_directory",
                    nullptr,
                    "-r",
                    false,
                    {kRemoveDirectoryNotOpened},
                    false,
                    false,
                    true},
        JournalCase{"add_unanswered", nullptr, "-a", false, {kAddUnanswered}, false, true},
        JournalCase{"remove_unanswered", nullptr, "-r", false, {kRemoveUnanswered}, false, true}),
    [](const auto &test) { return test.param.label; });

// The journal's library is loaded at the first line that goes to the journal,
// never at start-up: a run that logs nothing, or whose lines take the syslog
// path because no journal is there, loads no more than the tool's own links.
// The dynamic linker names every object it loads (LD_DEBUG=files).
class JournalLibrary : public AppFixture {};

TEST_F(JournalLibrary, RunsThatSendNothingToTheJournalNeverLoadIt) {
  const struct {
    const char *label;
    const char *fixture;  // the one file of the application's directory
    int status;
    size_t lines;  // syslog lines
  } cases[] = {
      {"quiet add", "valid/temp.xml", 0, 0},
      {"failed add without a journal", "invalid/wrong-root.xml", 1, 3},
  };
  for (const auto &c : cases) {
    write_file(app() + "/f.xml", read_file(kFixtures + "/" + c.fixture));
    ToolResult result =
        run_mode("-a", {.library = EventLibrary::kFake, .env = {{"LD_DEBUG", "files"}}});
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_EQ(result.log.size(), c.lines) << c.label;
    EXPECT_NE(result.err.find("libglib-2.0.so"), std::string::npos)
        << c.label << ": the dynamic linker said nothing:\n"
        << result.err;
    EXPECT_EQ(result.err.find("libsystemd"), std::string::npos) << c.label << ":\n" << result.err;
  }
}

}  // namespace
