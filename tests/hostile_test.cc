// Hostile declaration files and names through the real binary and the
// stand-in registry: clear log lines, no crash, no partial registration.
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>
#include <syslog.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/app_fixture.h"
#include "tests/support/registry_view.h"
#include "tests/support/tool_run.h"

namespace {

// Feeds the tool broken, oversized, specially encoded or oddly named files and checks the status,
// the log lines and the registry entries that result. This helper and utf16le build inputs that
// would be unreadable as literals. HostileTest writes a secret file before each test; some inputs
// refer to it through entities or a DOCTYPE, and its text must not turn up in the registry. The
// tests write their files, run the tool and then read the registry; the last one also runs remove
// mode on the same files to undo the add.
std::string repeat(const std::string &text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string utf16le(const std::string &ascii_with_marker) {
  // "~" stands for ü; everything else is ASCII.
  std::string out("\xff\xfe", 2);
  for (char c : ascii_with_marker) {
    if (c == '~') {
      // The length is given because the literal holds a NUL. U+00FC becomes FC 00, low byte first,
      // as K becomes 4B 00 below; this matches the FF FE mark at the start.
      out += std::string("\xfc\x00", 2);
    } else {
      out += std::string{c, '\0'};
    }
  }
  return out;
}

class HostileTest : public AppFixture {
 protected:
  HostileTest() { write_file(secret(), "SECRET-CONTENT"); }

  std::string secret() const { return dir_ / "secret.txt"; }
  ToolResult add(const ToolOptions &options = {}) const { return run_mode("-a", options); }
  ToolResult remove() const { return run_mode("-r"); }

  // Nothing in the registry holds the secret file's text.
  void expect_secret_kept() {
    for (const auto &[name, text] : registry_contents(registry())) {
      EXPECT_EQ(text.find("SECRET"), std::string::npos) << name;
    }
  }
};

TEST_F(HostileTest, UnloadableFilesFailCleanly) {
  const struct {
    const char *label;
    // A std::string, since some contents hold NULs and give their length. Literals are split after
    // \x7f and \xfc because a hex escape would take a following E or c as another digit.
    std::string contents;
  } cases[] = {
      {"empty", ""},
      {"binary with NULs", std::string("\x7f"
                                       "ELF\x02\x01\x01\x00\x00\x00\x00<Declaration/>",
                                       22)},
      {"NUL inside the document", std::string("<Declaration>\0</Declaration>", 28)},
      {"truncated", "<Declaration><Item><Key NiceName=\"a"},
      {"not UTF-8 without encoding declaration",
       "<Declaration><Item><Key>K\xfc"
       "che</Key></Item></Declaration>"},
      {"external entity naming a local file",
       "<!DOCTYPE Declaration [<!ENTITY s SYSTEM \"file://" + secret() +
           "\">]><Declaration><Item><Key>&s;</Key></Item></Declaration>"},
      {"parameter entity",
       "<!DOCTYPE Declaration [<!ENTITY % p SYSTEM \"" + secret() + "\"> %p;]><Declaration/>"},
      {"billion laughs",
       "<!DOCTYPE Declaration [<!ENTITY a \"lol\">" +
           [] {
             std::string entities;
             // Each entity names the one before it ten times, so a9 stands for 10^9 copies of
             // "lol", three billion bytes from a few hundred. For i == 1 the number is dropped, as
             // the first entity is just a.
             for (int i = 1; i < 10; ++i) {
               entities +=
                   "<!ENTITY a" + std::to_string(i) + " \"" +
                   repeat("&a" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";", 10) +
                   "\">";
             }
             return entities;
           }() +
           "]><Declaration><Item><Key>&a9;</Key></Item></Declaration>"},
      {"undeclared entity after an external DTD",
       "<!DOCTYPE Declaration SYSTEM \"" + secret() +
           "\"><Declaration><Item><Key>&s;</Key></Item></Declaration>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    // Each case replaces the same file, so one bad file is present per run and the expected lines
    // stay the same.
    write_file(app() + "/hostile.xml", c.contents);
    ToolResult result = add();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.log, (std::vector<LogLine>{
                              {LOG_WARNING, "Failed to load file: " + app() + "/hostile.xml"},
                              {LOG_WARNING, "File hostile.xml is not a valid declaration xml\n"}}));
    EXPECT_TRUE(producer_entries(registry()).empty());
  }
}

TEST_F(HostileTest, OtherEncodingsAndHarmlessDoctypesAreRead) {
  // The cases hold this same name, some in another encoding, and it must be stored as these UTF-8
  // bytes.
  const std::string key = "<Declaration><Item><Key>K\u00fcche</Key></Item></Declaration>";
  const struct {
    const char *name;
    std::string contents;
  } cases[] = {
      {"utf16",
       utf16le("<?xml version=\"1.0\" "
               "encoding=\"UTF-16\"?><Declaration><Item><Key>K~che</Key></Item></Declaration>")},
      {"latin1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Declaration><Item><Key>K\xfc"
       "che</Key></Item></Declaration>"},
      {"bom", "\xef\xbb\xbf" + key},
      {"external-dtd", "<!DOCTYPE Declaration SYSTEM \"" + secret() + "\">" + key},
      {"doctype", "<!DOCTYPE Declaration>" + key},
  };
  for (const auto &c : cases) write_file(app() + "/" + c.name + ".xml", c.contents);
  ToolResult result = add();
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.log.empty());
  for (const auto &c : cases) {
    EXPECT_EQ(declaration_field(registry(), c.name, "Key 1", "Name"), "K\u00fcche") << c.name;
  }
  // The external-dtd file names the secret as its DTD but uses no entity, so it loads, unlike the
  // case in the test above that refers to &s;.
  expect_secret_kept();
}

TEST_F(HostileTest, LargeFilesAreReadWhole) {
  const int items = 100000;
  write_file(app() + "/many.xml",
             "<Declaration>" +
                 repeat("<Item><Key>k</Key><Integer>1</Integer><Tag>t</Tag></Item>", items) +
                 "</Declaration>");
  // Nesting this deep could exhaust the stack of a reader that calls itself for each level, or hit
  // a parser's depth limit.
  const int depth = 100000;
  write_file(app() + "/deep.xml", "<Declaration><Item><Key>deep" + repeat("<n>", depth) +
                                      repeat("</n>", depth) + "</Key></Item></Declaration>");
  const std::string body(size_t{50} * 1024 * 1024, 'x');
  write_file(app() + "/body.xml",
             "<Declaration><Item><Key>k</Key><String>" + body + "</String></Item></Declaration>");

  ToolResult result = add();
  EXPECT_EQ(result.status, 0);
  // Nothing about the files. A wrapper as slow as memcheck makes the reading
  // outlast the deadline, which says so; the stand-in has stored every
  // declaration by then all the same.
  for (const LogLine &line : result.log) {
    EXPECT_TRUE(under_wrapper()) << line.message;
    EXPECT_EQ(line.message.rfind("Add requests unanswered at the deadline: ", 0), 0u)
        << line.message;
  }
  // Every item names the same key, which keeps one place.
  EXPECT_EQ(declaration_field(registry(), "many", "Declaration", "Keys"), "1");
  EXPECT_EQ(declaration_field(registry(), "deep", "Key 1", "Name"), "deep");
  // Compares lengths, not texts, so a failure prints two numbers instead of 50 MiB.
  EXPECT_EQ(declaration_field(registry(), "body", "Key 1", "Value").size(), body.size());
}

TEST_F(HostileTest, SpecialEntriesAreSkippedWithoutBlocking) {
  ASSERT_EQ(mkfifo((app() + "/fifo.xml").c_str(), 0600), 0);
  // Each link leads to the other, so following them ends in an error and never in a file. The
  // targets are relative to the links' own directory.
  ASSERT_EQ(symlink("loop-b.xml", (app() + "/loop-a.xml").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.xml", (app() + "/loop-b.xml").c_str()), 0);
  ASSERT_EQ(symlink("missing.xml", (app() + "/dangling.xml").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (app() + "/zero.xml").c_str()), 0);
  // /dev/null reads as empty, and an empty file is logged as a failed load. The empty log below
  // shows that it is skipped by type instead.
  ASSERT_EQ(symlink("/dev/null", (app() + "/null.xml").c_str()), 0);
  write_file(app() + "/valid.xml", "<Declaration/>");
  ToolResult result = add();
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.log.empty());
  EXPECT_EQ(producer_entries(registry()), std::vector<std::string>{"valid.decl"});
}

TEST_F(HostileTest, FileThatVanishesBeforeItIsReadFailsTheRun) {
  write_file(app() + "/vanish.xml", "<Declaration/>");
  // The preloaded library gets the path through VANISH_FILE. The file exists when the run starts,
  // so this covers the gap between finding an entry and reading it.
  ToolOptions options{.preload = VANISH_SHIM_LIBRARY,
                      .env = {{"VANISH_FILE", app() + "/vanish.xml"}}};
  ToolResult result = add(options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.log, (std::vector<LogLine>{
                            {LOG_WARNING, "Failed to load file: " + app() + "/vanish.xml"},
                            {LOG_WARNING, "File vanish.xml is not a valid declaration xml\n"}}));
}

TEST_F(HostileTest, HostileNamesAreStoredAndWithdrawnUnderTheirOwnNames) {
  // Without ".xml" all 255 bytes are the name. Adding ".decl" would make 260, past that limit, so
  // such a name cannot be stored simply as name.decl.
  const std::string long_entry(255, 'n');                       // the longest file name
  const std::string long_xml = std::string(251, 'm') + ".xml";  // 255 bytes too
  const struct {
    // The entry is the file, the name what should be registered. Once cut, ..xml and ...xml leave
    // "." and "..", which have a meaning in paths, while a%2F and %25 already look like escapes
    // and must come back unchanged.
    std::string entry, name;
  } cases[] = {
      {"..xml", "."},
      {"...xml", ".."},
      {"....xml", "..."},
      {"%s%n%x.xml", "%s%n%x"},
      {"a%2F.xml", "a%2F"},
      {"%25.xml", "%25"},
      {"new\nline.xml", "new\nline"},
      {"\xff\xfe.xml", "\xff\xfe"},
      {"K\u00fcche", "K\u00fcche"},
      {long_entry, long_entry},
      {long_xml, std::string(251, 'm')},
  };
  for (const auto &c : cases) write_file(app() + "/" + c.entry, "<Declaration/>");
  write_file(app() + "/.xml", "<Declaration/>");  // the empty name: refused

  ToolResult added = add();
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(added.log, (std::vector<LogLine>{{LOG_WARNING,
                                              "Could not add declaration: cannot add "
                                              "declaration \"\": the name is empty\n"}}));
  std::map<std::string, std::string> registered = registry_contents(registry());
  // The exact count, with each name found below, rules out any further entry.
  EXPECT_EQ(registered.size(), std::size(cases));
  for (const auto &c : cases) {
    g_autofree gchar *shown = g_strescape(c.name.c_str(), nullptr);
    EXPECT_EQ(registered.count(c.name), 1u) << shown;
  }
  // Nothing left the producer's directory.
  std::vector<std::string> top;
  for (const auto &entry : std::filesystem::directory_iterator(registry())) {
    top.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(top, std::vector<std::string>{"kel_install"});

  // Remove mode takes its names from the same files, which are still there. The empty name was
  // never stored, so it is warned about again, and the status stays 0.
  ToolResult removed = remove();
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.log, (std::vector<LogLine>{{LOG_WARNING,
                                                "Could not remove declaration: no declaration \"\" "
                                                "is registered for producer \"kel_install\"\n"}}));
  EXPECT_TRUE(producer_entries(registry()).empty());
}

}  // namespace
