// Add mode of the real binary: fixture files through the whole tool, against
// the stand-in registry (golden files) or the fake (exact requests).
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>
#include <syslog.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/app_fixture.h"
#include "tests/support/registry_view.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the tool in add mode on files put into an application directory, then checks its exit
// status, its log lines and what reached the event library. Each test fills the directory first
// and looks at the outcome once the run has ended. Tests of stored contents read the registry
// back. Tests of exact calls choose EventLibrary::kFake and read the file behind calls(), which
// grows with each call and so is removed between runs within one test. InvalidFile makes its own
// temporary directory, so its cases reduce to a table of fixture and expected line.
const std::string kFixtures = FIXTURES_DIR;

class AddTest : public AppFixture {
 protected:
  // The new name matters because the declaration's name is taken from the file name:
  // valid/temp.xml copied to "notes" is registered as notes.
  void copy_fixture(const std::string &fixture, const std::string &name) {
    write_file(app() + "/" + name, read_file(kFixtures + "/" + fixture));
  }

  ToolResult add(const ToolOptions &options = {}) const { return run_mode("-a", options); }

  std::vector<std::string> add_requests() const {
    std::vector<std::string> found;
    for (const std::string &line : read_lines(calls())) {
      // The space after "add" matters: "add_key_value level 1 16" also begins with add but is no
      // request. "add door" passes, and substr(4) leaves door.
      if (line.rfind("add ", 0) == 0) found.push_back(line.substr(4));
    }
    return found;
  }

  // The entries of the application's directory in the order a listing gives.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    // GLib leaves out "." and ".." and gives the rest unsorted. A name belongs to the GDir and
    // lasts only until the next read, hence the copy into a std::string.
    g_autoptr(GDir) dir = g_dir_open(app().c_str(), 0, nullptr);
    while (const gchar *name = g_dir_read_name(dir)) names.push_back(name);
    return names;
  }
};

TEST_F(AddTest, RegistersEveryValidFileWithItsFullContent) {
  copy_fixture("valid/door.xml", "door.xml");
  copy_fixture("valid/temp.xml", "temp.xml");
  ToolResult result = add();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.log.empty());
  std::map<std::string, std::string> registered = registry_contents(registry());
  // Stops here on a wrong count, because operator[] below would insert an empty entry for a
  // missing name.
  ASSERT_EQ(registered.size(), 2u);
  EXPECT_EQ(registered["door"], read_file(kFixtures + "/valid/door.decl"));
  EXPECT_EQ(registered["temp"], read_file(kFixtures + "/valid/temp.decl"));
  EXPECT_TRUE(ended_before_deadline(result))
      << "the run waited for the deadline, not for the answers";
}

// Names are cut at ".xml" even in the middle, so door.xml.bak becomes door. The match is
// case-sensitive, which leaves Lights.XML whole. For a link, the type of its target decides.
TEST_F(AddTest, ReadsRegularFilesWhateverTheirNameAndSkipsTheRest) {
  copy_fixture("valid/temp.xml", "notes");
  copy_fixture("valid/door.xml", "door.xml.bak");
  copy_fixture("valid/temp.xml", "Lights.XML");
  make_dir(app() + "/data");
  write_file(app() + "/data/inner.xml", "not read: directories are skipped");
  write_file(dir_ / "outside.xml", read_file(kFixtures + "/valid/temp.xml"));
  ASSERT_EQ(symlink((dir_ / "outside.xml").c_str(), (app() + "/linked.xml").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), (app() + "/dangling.xml").c_str()), 0);
  ASSERT_EQ(symlink(dir_.path().c_str(), (app() + "/dirlink").c_str()), 0);
  // Opening a FIFO for reading blocks until a writer comes, and none does here; /dev/zero below
  // never ends. Both have to be turned away by type, before any read.
  ASSERT_EQ(mkfifo((app() + "/fifo.xml").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (app() + "/device.xml").c_str()), 0);

  ToolResult result = add({.library = EventLibrary::kFake});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.log.empty());
  std::vector<std::string> requests = add_requests();
  // The listing order depends on the file system, so the names are sorted first. Byte order puts
  // the capital L ahead of door.
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{"Lights.XML", "door", "linked", "notes"}));
}

TEST_F(AddTest, CarriageReturnsAroundBodiesAreWhiteSpace) {
  // '%' stands for the line end; bodies are padded with it and with spaces.
  const std::string document =
      "<?xml version=\"1.0\"?>%<Declaration>%  <Item>%    <Key NameSpace=\"urn:ns\" "
      "NiceName=\"Level\">%      level%    </Key>%    <Integer> 0x10 %</Integer>%"
      "    <Tag>%a%</Tag>%  </Item>%</Declaration>%";
  // An XML parser turns a literal CR LF or CR into LF, but a carriage return written as a
  // character reference survives in the text. The last two cases therefore test the trimming
  // itself.
  for (const std::string line_end : {"\r\n", "\r", "\n", "&#13;", "&#xD;&#xA;"}) {
    std::string written;
    for (char c : document) {
      // A character reference is only allowed inside the root.
      bool in_root = written.find("<Declaration>") != std::string::npos &&
                     written.find("</Declaration>") == std::string::npos;
      written += c != '%' ? std::string(1, c) : in_root || line_end[0] != '&' ? line_end : "\n";
    }
    // The fake appends to the call file, so calls left from the previous round would break the
    // exact comparison below.
    std::filesystem::remove_all(app());
    std::error_code ignored;
    std::filesystem::remove(calls(), ignored);
    make_dir(app());
    write_file(app() + "/level.xml", written);
    ToolResult result = add({.library = EventLibrary::kFake});
    g_autofree gchar *shown = g_strescape(line_end.c_str(), nullptr);
    EXPECT_EQ(result.status, 0) << shown;
    EXPECT_TRUE(result.log.empty()) << shown;
    EXPECT_EQ(read_lines(calls()), (std::vector<std::string>{
                                       "producer_new kel_install",
                                       "new 0",
                                       "add_key_value level 1 16",
                                       "set_nice_names level Level <none>",
                                       "set_name_space level urn:ns",
                                       "add_key_tag level a",
                                       "add level",
                                       "free",
                                       "producer_free",
                                   }))
        << shown;
  }
}

// Cutting ".xml" from this name leaves nothing. The file itself is valid, so the request is made
// and refused, which is logged but keeps the status at 0, unlike an invalid file.
TEST_F(AddTest, EmptyNameIsRefusedByTheRegistry) {
  copy_fixture("valid/temp.xml", ".xml");
  ToolResult result = add();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.log,
      (std::vector<LogLine>{{LOG_WARNING,
                             "Could not add declaration: cannot add declaration \"\": the name is "
                             "empty\n"}}));
}

TEST_F(AddTest, InvalidFileStopsTheScanAfterEarlierRequests) {
  // Valid files are added until the listing puts some before the bad one and
  // some after it, whatever order the file system lists them in.
  copy_fixture("invalid/wrong-root.xml", "bad.xml");
  std::vector<std::string> order;
  // Captures order by reference, so each call sees the latest listing. The checks run left to
  // right, and bad + 1 is formed only once bad.xml is known to be found. An empty order gives
  // false, which lets the loop start.
  auto valid_around_bad = [&order] {
    auto bad = std::find(order.begin(), order.end(), "bad.xml");
    return bad != order.begin() && bad != order.end() && bad + 1 != order.end();
  };
  for (int i = 0; i < 200 && !valid_around_bad(); ++i) {
    copy_fixture(i % 2 == 0 ? "valid/temp.xml" : "valid/door.xml",
                 "valid" + std::to_string(i) + ".xml");
    // Listed only once eight valid files are there, then again after each further one. No file is
    // added after the last listing, so the tool meets the same order.
    if (i >= 7) order = listing();
  }
  ASSERT_TRUE(valid_around_bad()) << "no listing put valid files on both sides of bad.xml";

  // Files listed before the bad one are requested, in listing order; none
  // after it is read (the fake sees no declaration built for it) or requested.
  std::vector<std::string> before;
  for (const std::string &entry : order) {
    if (entry == "bad.xml") break;
    before.push_back(entry.substr(0, entry.find(".xml")));
  }
  const std::vector<LogLine> file_lines = {
      {LOG_WARNING, "Expected Declaration, found Declarations"},
      {LOG_WARNING, "Failed to parse file: " + app() + "/bad.xml"},
      {LOG_WARNING, "File bad.xml is not a valid declaration xml\n"}};

  // Answered, the earlier requests end the run early; unanswered, the
  // deadline ends it, and a last line counts them.
  for (const std::string answers : {"ok", "silent"}) {
    SCOPED_TRACE(answers);
    std::error_code ignored;
    std::filesystem::remove(calls(), ignored);
    ToolResult result = add({.library = EventLibrary::kFake, .fake_answer = answers});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(add_requests(), before);
    std::vector<std::string> all = read_lines(calls());
    // The fake writes "new 0" for each declaration built, so equal counts show that no file from
    // bad.xml on got that far.
    EXPECT_EQ(std::count(all.begin(), all.end(), "new 0"), static_cast<long>(before.size()));
    std::vector<LogLine> log = file_lines;
    if (answers == "ok") {
      EXPECT_TRUE(ended_before_deadline(result)) << "the earlier requests were all answered";
    } else {
      // With no answer at all both numbers are the same: three files before bad.xml give "3 of 3".
      g_autofree gchar *line = g_strdup_printf(
          "Add requests unanswered at the deadline: %zu of %zu\n", before.size(), before.size());
      log.push_back({LOG_WARNING, line});
      EXPECT_TRUE(ended_at_deadline(result));
    }
    EXPECT_EQ(result.log, log);
  }
}

TEST_F(AddTest, FileNamesAreNeverFormats) {
  // If a log call took this name as its format, %s and %n would use arguments that were never
  // passed.
  copy_fixture("invalid/empty.xml", "%s%n%x.xml");
  ToolResult result = add();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.log, (std::vector<LogLine>{
                            {LOG_WARNING, "Failed to load file: " + app() + "/%s%n%x.xml"},
                            {LOG_WARNING, "File %s%n%x.xml is not a valid declaration xml\n"}}));
}

// Each invalid fixture alone in the application's directory: the exact lines,
// status 1, nothing registered.
struct InvalidCase {
  const char *fixture;
  const char *line;  // the specific line, or NULL when the file cannot be loaded
};

class InvalidFile : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidFile, FailsTheRunWithTheExactLines) {
  TempDir dir;
  make_dir(dir / "app");
  const std::string name = std::string(GetParam().fixture) + ".xml";
  const std::string path = dir / "app/" + name;
  write_file(path, read_file(kFixtures + "/invalid/" + name));

  ToolResult result =
      run_tool({"-d", dir / "app", "-n", "Doors", "-a"}, {.registry = dir / "registry"});
  EXPECT_EQ(result.status, 1);
  std::vector<LogLine> expected;
  // A file that cannot be loaded gives two lines; one that loads but breaks a rule gives three,
  // the specific line first.
  if (GetParam().line == nullptr) {
    expected.push_back({LOG_WARNING, "Failed to load file: " + path});
  } else {
    expected.push_back({LOG_WARNING, GetParam().line});
    expected.push_back({LOG_WARNING, "Failed to parse file: " + path});
  }
  expected.push_back({LOG_WARNING, "File " + name + " is not a valid declaration xml\n"});
  EXPECT_EQ(result.log, expected);
  EXPECT_TRUE(producer_entries(dir / "registry").empty());
}

// For qualified-root, prefixed-root and qualified-item the expected and found words are the same,
// so the line alone does not show why the element was refused.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, InvalidFile,
    ::testing::Values(InvalidCase{"empty", nullptr}, InvalidCase{"truncated", nullptr},
                      InvalidCase{"entity-declaration", nullptr},
                      InvalidCase{"wrong-root", "Expected Declaration, found Declarations"},
                      InvalidCase{"qualified-root", "Expected Declaration, found Declaration"},
                      InvalidCase{"prefixed-root", "Expected Declaration, found Declaration"},
                      InvalidCase{"wrong-child", "Expected Item, found Items"},
                      InvalidCase{"qualified-item", "Expected Item, found Item"},
                      InvalidCase{"key-unknown-attribute",
                                  "Expected attribute \"NameSpace\" or \"NiceName\", found Unit"},
                      InvalidCase{"key-without-body", "\"key\" element has no body"},
                      InvalidCase{"key-blank-body", "\"key\" element has no body"},
                      InvalidCase{"value-first-attribute",
                                  "Expected attribute \"NiceName\", found Extra"},
                      InvalidCase{"tag-with-attribute", "Unexpected attribute: Kind"},
                      InvalidCase{"tag-without-body", "\"tag\" element has no body"},
                      InvalidCase{"unexpected-element", "Unexpected element: Unit"},
                      InvalidCase{"third-item-fails", "Unexpected element: Float"},
                      InvalidCase{"first-problem-only", "\"tag\" element has no body"}),
    [](const auto &test) {
      // GoogleTest accepts only letters, digits and underscores here, so wrong-root becomes
      // wrong_root.
      std::string label = test.param.fixture;
      std::replace(label.begin(), label.end(), '-', '_');
      return label;
    });

}  // namespace
