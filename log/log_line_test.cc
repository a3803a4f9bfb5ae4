// The logger in-process, with the journal and the system log captured at the
// process boundary: what each path receives, and when each is taken.
#include "log/log_line.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/log_lines.h"

namespace {

// The fields an entry carries when no scope is alive. Tests compare the whole vector, so an extra,
// a missing or a reordered field fails them.
const std::vector<std::string> kBaseFields = {"MESSAGE", "MESSAGE_ID", "PRIORITY",
                                              "SYSLOG_FACILITY", "SYSLOG_IDENTIFIER"};

// Takes |names| by value, so appending leaves kBaseFields as it was. The order of |more| counts:
// it must be the order in which the entry lists the scope fields.
std::vector<std::string> with(std::vector<std::string> names,
                              const std::vector<std::string> &more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// Starts without a journal mode set, so a plain LogLineTest sees its lines in syslog until it sets
// LOG_CAPTURE_JOURNAL itself.
class LogLineTest : public ::testing::Test {
 protected:
  // The variable belongs to the process, not to the fixture: left set, it would send the next
  // test's lines to the journal. The destructor also runs when SetUp skips or an assertion ends
  // the test early.
  ~LogLineTest() override { g_unsetenv("LOG_CAPTURE_JOURNAL"); }

  LogCapture log_;
};

// With a journal that takes every entry.
class JournalLineTest : public LogLineTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies below may index journal
    // entries without asking again.
    if (!log_journal_built()) GTEST_SKIP() << "built without libsystemd";
    g_setenv("LOG_CAPTURE_JOURNAL", "accept", TRUE);
  }
};

TEST_F(JournalLineTest, JournalTakesTheLineWithItsFields) {
  LogApplicationScope application("Lights", "/usr/share/lights/events");
  LogFileScope file("/usr/share/lights/events/door.xml");
  // "Unit" fills the kind's format, which gives the MESSAGE checked below.
  log_line<LogKind::kUnexpectedElement>("Unit");

  ASSERT_EQ(log_.journal().size(), 1u);
  const JournalEntry entry = log_.journal()[0];
  EXPECT_EQ(entry.names, with(kBaseFields, {"EDH_APP_NAME", "EDH_APP_DIRECTORY", "EDH_FILE"}));
  EXPECT_EQ(entry.fields.at("MESSAGE"), "Unexpected element: Unit");
  EXPECT_EQ(entry.fields.at("MESSAGE_ID"), log_message_id(LogKind::kUnexpectedElement));
  // Journal fields are text, so the syslog numbers arrive as digits: LOG_WARNING is 4, and
  // facility user is 1.
  EXPECT_EQ(entry.fields.at("PRIORITY"), "4");
  EXPECT_EQ(entry.fields.at("SYSLOG_FACILITY"), "1");
  EXPECT_EQ(entry.fields.at("SYSLOG_IDENTIFIER"), "Event declaration handler");
  EXPECT_EQ(entry.fields.at("EDH_APP_NAME"), "Lights");
  EXPECT_EQ(entry.fields.at("EDH_APP_DIRECTORY"), "/usr/share/lights/events");
  EXPECT_EQ(entry.fields.at("EDH_FILE"), "/usr/share/lights/events/door.xml");
  EXPECT_TRUE(log_.lines().empty()) << "a line the journal took must not reach syslog too";
}

// Sends five lines at different scope depths: none, application with inner file, application with
// outer file, application alone, none again. Each line must show the scopes alive when it was
// written, not those alive when the entries are read.
TEST_F(JournalLineTest, FieldsFollowTheScopes) {
  log_line<LogKind::kUnknownValueType>();
  {
    LogApplicationScope application("App", "/apps/a");
    {
      LogFileScope outer("/apps/a/one.xml");
      {
        LogFileScope inner("/apps/a/two.xml");
        log_line<LogKind::kLoadFailed>("/apps/a/two.xml");
      }
      // The inner scope has ended here, so the file must be one.xml again rather than no file at
      // all.
      log_line<LogKind::kFileNotParsed>("/apps/a/one.xml");
    }
    log_line<LogKind::kAddRefused>("no");
  }
  log_line<LogKind::kRemoveRefused>("no");

  // A copy that is not const, because operator[] on the fields needs one. A field that is absent
  // then reads as an empty string and fails the comparison.
  std::vector<JournalEntry> entries = log_.journal();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].names, kBaseFields);
  EXPECT_EQ(entries[1].fields["EDH_FILE"], "/apps/a/two.xml");
  EXPECT_EQ(entries[2].fields["EDH_FILE"], "/apps/a/one.xml") << "the outer file comes back";
  EXPECT_EQ(entries[3].names, with(kBaseFields, {"EDH_APP_NAME", "EDH_APP_DIRECTORY"}));
  EXPECT_EQ(entries[3].fields["EDH_APP_DIRECTORY"], "/apps/a");
  EXPECT_EQ(entries[4].names, kBaseFields);
}

// The journal's entry is a line of its own: one line feed that ends a
// message stays out; any other stays in.
TEST_F(JournalLineTest, OneTrailingLineFeedStaysOutOfTheJournal) {
  const struct {
    const char *text, *message;
  } cases[] = {
      {"Could not add declaration: x\n", "Could not add declaration: x"},
      {"Failed to load file: /a", "Failed to load file: /a"},
      {"two\n\n", "two\n"},
      {"line\nbreak", "line\nbreak"},
      {"\n", ""},
      {"", ""},
  };
  // The text goes in as an argument of "%s", so the line feed comes from the argument and not from
  // the format. The journal path therefore has to strip the formatted result: "two\n\n" loses one
  // of its two, and "\n" still makes an entry, with an empty message.
  for (const auto &c : cases) log_formatted_line(LogKind::kAddRefused, "%s", c.text);
  std::vector<JournalEntry> entries = log_.journal();
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].fields["MESSAGE"], cases[i].message) << i;
  }
}

// Names, directories and paths are bytes of any kind, and never formats.
TEST_F(JournalLineTest, ValuesAreBytesNeverFormats) {
  // Mixes format directives, a line feed, a tab, a backslash, an equals sign and bytes that are
  // not UTF-8. The space after \xfe matters: without it the hex escape would swallow the "e" of
  // "end".
  const std::string name = "Lights %s%n\n\t\\=\xff\xfe end";
  const std::string directory = "/apps/%x\nnext";
  const std::string file = directory + "/=%d\xc3.xml";
  // The scopes borrow these pointers. The strings are declared before them and so are destroyed
  // after them.
  LogApplicationScope application(name.c_str(), directory.c_str());
  LogFileScope scope(file.c_str());
  log_line<LogKind::kLoadFailed>(file.c_str());

  ASSERT_EQ(log_.journal().size(), 1u);
  JournalEntry entry = log_.journal()[0];
  EXPECT_EQ(entry.fields["EDH_APP_NAME"], name);
  EXPECT_EQ(entry.fields["EDH_APP_DIRECTORY"], directory);
  EXPECT_EQ(entry.fields["EDH_FILE"], file);
  EXPECT_EQ(entry.fields["MESSAGE"], "Failed to load file: " + file);
}

// Where the journal does not take a line, syslog gets it as the format gives
// it, line feed and all; the application and file are not part of it.
TEST_F(LogLineTest, WithoutJournalTheLineGoesToSyslogAsItIs) {
  for (const char *mode : {"none", "refuse"}) {
    // Clears the mode of the pass before; "none" is simply the variable being unset.
    g_unsetenv("LOG_CAPTURE_JOURNAL");
    if (std::string(mode) == "refuse") {
      if (!log_journal_built()) continue;  // such a build never tries the journal
      g_setenv("LOG_CAPTURE_JOURNAL", mode, TRUE);
    }
    // A capture for each pass, since the exact comparison below expects just the two lines of this
    // mode.
    LogCapture log;
    LogApplicationScope application("App", "/apps/a");
    LogFileScope file("/apps/a/bad.xml");
    log_line<LogKind::kInvalidDeclarationFile>("bad.xml");
    // As an argument "%n" is plain text. Were the finished line used as a format again, it would
    // make printf write to memory.
    log_line<LogKind::kKeyAttribute>("%n");
    // The first format ends in a line feed and keeps it here, unlike in the journal; the second
    // has none and gains none.
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{
                  {LOG_WARNING, "File bad.xml is not a valid declaration xml\n"},
                  {LOG_WARNING, "Expected attribute \"NameSpace\" or \"NiceName\", found %n"}}))
        << mode;
    std::vector<JournalEntry> tried = log.journal();
    if (std::string(mode) == "none") {
      EXPECT_TRUE(tried.empty()) << "no journal socket, so no send";
    } else {
      ASSERT_EQ(tried.size(), 2u) << "each line tries the journal first";
      // A negative result is how the journal's send call reports failure, and it is what makes the
      // line go on to syslog.
      EXPECT_LT(tried[0].result, 0);
    }
  }
}

// A line formatted beforehand is data on both paths.
TEST_F(LogLineTest, FormattedTextIsSentAsItIs) {
  // Holds both things that could be altered on the way: directives that must not be expanded, and
  // a final line feed that only the journal path drops.
  const char *text = "Unexpected element: %s%n\n";
  log_text(LogKind::kUnexpectedElement, text);
  EXPECT_EQ(log_.lines(), (std::vector<LogLine>{{LOG_WARNING, text}}));
  // The syslog half has been checked by now; the rest needs a build that can send to the journal.
  if (!log_journal_built()) return;
  g_setenv("LOG_CAPTURE_JOURNAL", "accept", TRUE);
  {
    LogFileScope file("/apps/a/b.xml");
    log_text(LogKind::kUnexpectedElement, text);
  }
  ASSERT_EQ(log_.journal().size(), 1u);
  JournalEntry entry = log_.journal()[0];
  EXPECT_EQ(entry.fields["MESSAGE"], "Unexpected element: %s%n");
  EXPECT_EQ(entry.fields["MESSAGE_ID"], log_message_id(LogKind::kUnexpectedElement));
  EXPECT_EQ(entry.fields["EDH_FILE"], "/apps/a/b.xml");
  EXPECT_EQ(log_.lines().size(), 1u) << "the journal took the second";
}

// Walks the kinds by number, which needs the enumerators to run from 0 to kLogKindCount - 1
// without gaps. An id is 32 lower-case hex digits, the text form of a 128-bit value.
TEST_F(JournalLineTest, EveryKindSendsAnIdOfItsOwn) {
  std::set<std::string> ids;
  for (size_t k = 0; k < kLogKindCount; ++k) {
    auto kind = static_cast<LogKind>(k);
    std::string id = log_message_id(kind);
    EXPECT_EQ(id.size(), 32u) << k;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_NE(id.find_first_not_of('0'), std::string::npos) << "the null id names nothing";
    ids.insert(id);
    log_formatted_line(kind, "line %zu", k);
  }
  // A set drops duplicates, so two kinds sharing an id would leave it smaller than the number of
  // kinds.
  EXPECT_EQ(ids.size(), kLogKindCount);
  std::vector<JournalEntry> entries = log_.journal();
  ASSERT_EQ(entries.size(), kLogKindCount);
  for (size_t k = 0; k < kLogKindCount; ++k) {
    EXPECT_EQ(entries[k].fields["MESSAGE_ID"], log_message_id(static_cast<LogKind>(k))) << k;
  }
}

}  // namespace
