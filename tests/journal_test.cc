// The real binary against a real systemd-journald, started for the test in
// mount and PID namespaces of its own (so root only): what an operator's
// journalctl -t "Event declaration handler" and journalctl -x show. And the
// catalog as journalctl compiles it, which needs no rights.
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "log/log_line.h"
#include "problems/problem_texts.h"
#include "tests/support/files.h"

namespace {

using Entry = std::map<std::string, std::string>;

// Entries in journalctl's export format: "NAME=value" lines, or for values
// that are not plain text "NAME", a 64-bit little-endian size, the bytes and
// a line feed; a blank line after each entry.
std::vector<Entry> parse_export(const std::string &text) {
  std::vector<Entry> entries;
  Entry entry;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\n') {
      entries.push_back(entry);
      entry.clear();
      ++at;
      continue;
    }
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    size_t equals = text.find('=', at);
    if (equals != std::string::npos && equals < end) {
      entry[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
      at = end + 1;
      continue;
    }
    std::string name = text.substr(at, end - at);
    if (end + 9 > text.size()) break;
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = size << 8 | static_cast<unsigned char>(text[end + 1 + i]);
    entry[name] = text.substr(end + 9, size);
    at = end + 9 + size + 1;
  }
  if (!entry.empty()) entries.push_back(entry);
  return entries;
}

// Runs |commands| (a shell script) in the sandbox; false with the reason
// where this machine cannot run one.
bool run_in_sandbox(const TempDir &out, const std::string &commands, std::string *why) {
  if (geteuid() != 0) {
    *why = "needs root for the namespaces journald runs in";
    return false;
  }
  if (std::string(JOURNALD).empty() || std::string(UNSHARE).empty()) {
    *why = "systemd-journald or unshare not found when the build was configured";
    return false;
  }
  const std::string script = out / "commands.sh";
  write_file(script, commands);
  const gchar *argv[] = {"timeout",      "-k",           "5",       "60",
                         UNSHARE,        "--mount",      "--pid",   "--fork",
                         "--mount-proc", "--kill-child", SANDBOX,   out.path().c_str(),
                         CATALOG_FILE,   JOURNALD,       "/bin/sh", script.c_str(),
                         nullptr};
  gint status = 0;
  g_autofree gchar *err = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, nullptr, &err, &status, &error)) {
    *why = error->message;
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    *why = "systemd-journald did not start: " + read_file(out / "journald.err");
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && read_file(out / "status").empty()) {
    // unshare itself failed: no namespaces here (a container without the
    // rights, for instance).
    *why = std::string("cannot make the namespaces: ") + err;
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_STREQ(err, "") << "the sandbox's commands wrote errors";
  return true;
}

std::string quoted(const std::string &text) {
  g_autofree gchar *q = g_shell_quote(text.c_str());
  return q;
}

// The tool as the sandbox's shell starts it: behind $TOOL_WRAPPER when the
// test run sets one (the emulator, in a cross build), which is written in
// shell syntax already.
std::string tool_command() {
  const gchar *wrapper = g_getenv("TOOL_WRAPPER");
  return (wrapper != nullptr ? std::string(wrapper) + " " : std::string()) + quoted(TOOL_PATH);
}

TEST(Journal, OperatorFindsTheLinesWithTheirFieldsAndExplanations) {
  TempDir dir;
  make_dir(dir / "lights");
  make_dir(dir / "doors");
  const std::string bad = dir / "lights/bad %s\n\xff.xml";  // any bytes
  write_file(bad, "<Declaration>");
  write_file(dir / "doors/gone.xml", "");
  const std::string tool = tool_command();
  const std::string commands = "export EVENT2_REGISTRY_DIR=" + quoted(dir / "registry") + "\n" +
                               tool + " -d " + quoted(dir / "lights") + " -n 'Lights %s%n' -a\n" +
                               "echo $? > " + quoted(dir / "add-status") + "\n" + tool + " -d " +
                               quoted(dir / "doors") + " -n Doors -r\n";

  TempDir out;
  std::string why;
  if (!run_in_sandbox(out, commands, &why)) GTEST_SKIP() << why;
  EXPECT_EQ(read_file(dir / "add-status"), "1\n");
  EXPECT_EQ(read_file(out / "status"), "0\n");

  // What journalctl -t "Event declaration handler" finds, in order.
  std::vector<Entry> entries = parse_export(read_file(out / "export"));
  ASSERT_EQ(entries.size(), 3u) << read_file(out / "export");
  const struct {
    std::string message, id, app, directory, file;
  } expected[] = {
      {"Failed to load file: " + bad, "be33256b35ee4fe0a25fd26bb53efd62", "Lights %s%n",
       dir / "lights", bad},
      {"File bad %s\n\xff.xml is not a valid declaration xml", "a98962cc81a042568b920d26ccdfaec4",
       "Lights %s%n", dir / "lights", bad},
      {"Could not remove declaration: no declaration \"gone\" is registered for producer "
       "\"kel_install\"",
       "4cf940763a8c4bddb823baa8f2865d49", "Doors", dir / "doors", ""},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry &entry = entries[i];
    SCOPED_TRACE(expected[i].message);
    EXPECT_EQ(entry["SYSLOG_IDENTIFIER"], "Event declaration handler");
    EXPECT_EQ(entry["_TRANSPORT"], "journal") << "sent with the native protocol";
    EXPECT_EQ(entry["PRIORITY"], "4");
    EXPECT_EQ(entry["SYSLOG_FACILITY"], "1");
    EXPECT_EQ(entry["MESSAGE"], expected[i].message);
    EXPECT_EQ(entry["MESSAGE_ID"], expected[i].id);
    EXPECT_EQ(entry["EDH_APP_NAME"], expected[i].app);
    EXPECT_EQ(entry["EDH_APP_DIRECTORY"], expected[i].directory);
    EXPECT_EQ(entry.count("EDH_FILE") != 0 ? entry["EDH_FILE"] : "", expected[i].file);
  }

  // journalctl -x: each line followed by its catalog entry, fields filled in.
  std::string explained = read_file(out / "explained");
  for (const std::string &text :
       {"Subject: Declaration file could not be loaded: " + dir.path() + "/lights/bad %s",
        "What to do: Check that the file can be read (\"ls -l " + dir.path() + "/lights/bad %s",
        std::string("Subject: Not a valid declaration file: "),
        std::string("Subject: The event system refused to withdraw a declaration of Doors"),
        std::string("What to do: Usually nothing: the declaration is already gone.")}) {
    EXPECT_NE(explained.find(text), std::string::npos) << text << "\nin:\n" << explained;
  }
}

// The ids of the lines below; they must never change.
constexpr char kAddDirectoryNotOpened[] = "2f41e59da8e642bd901e8cd5dc7c7f8b";
constexpr char kRemoveDirectoryNotOpened[] = "5a0c763258cf46cf8a027c475ec57662";
constexpr char kAddUnanswered[] = "9e5b038d038c4d2d8b792fc51e1863ae";
constexpr char kRemoveUnanswered[] = "c108f65943864166bcf8c90442ca81b0";

// A shell command that runs the tool with |args| (quoted here), its exit
// status left in |status_file|.
std::string tool_run_line(const std::string &env, const std::vector<std::string> &args,
                          const std::string &status_file) {
  std::string line = env.empty() ? std::string() : env + " ";
  line += tool_command();
  for (const std::string &arg : args) line += " " + quoted(arg);
  return line + "; echo $? > " + quoted(status_file);
}

// Runs that end without a word from the event system, or without a
// directory to read, leave a line with its id, fields and explanation.
TEST(Journal, UnopenableDirectoriesAndUnansweredRequestsLeaveTheirLines) {
  TempDir dir;
  write_file(dir / "plain", "");
  make_dir(dir / "lights");
  write_file(dir / "lights/temp.xml", read_file(FIXTURES_DIR "/valid/temp.xml"));
  write_file(dir / "lights/door.xml", read_file(FIXTURES_DIR "/valid/door.xml"));
  const std::string fake = std::string("LD_LIBRARY_PATH=") + quoted(FAKE_EVENT2_DIR);
  // The two runs that wait for the deadline wait side by side.
  const std::string commands =
      "export EVENT2_REGISTRY_DIR=" + quoted(dir / "registry") + "\n" +
      tool_run_line("", {"-d", dir / "plain", "-n", "Plain", "-a"}, dir / "plain-add") + "\n" +
      tool_run_line("", {"-d", dir / "missing", "-n", "Gone", "-r"}, dir / "missing-remove") +
      "\n(" +
      tool_run_line(fake + " FAKE_EVENT2_ANSWER=first",
                    {"-d", dir / "lights", "-n", "Lights", "-a"}, dir / "lights-add") +
      ") &\n(" +
      tool_run_line(fake + " FAKE_EVENT2_ANSWER=silent",
                    {"-d", dir / "lights", "-n", "Lights", "-r"}, dir / "lights-remove") +
      ") &\nwait\n";

  TempDir out;
  std::string why;
  if (!run_in_sandbox(out, commands, &why)) GTEST_SKIP() << why;
  EXPECT_EQ(read_file(dir / "plain-add"), "0\n");
  EXPECT_EQ(read_file(dir / "missing-remove"), "1\n");
  EXPECT_EQ(read_file(dir / "lights-add"), "0\n");
  EXPECT_EQ(read_file(dir / "lights-remove"), "0\n");

  std::map<std::string, Entry> by_id;
  for (Entry &entry : parse_export(read_file(out / "export"))) {
    EXPECT_TRUE(by_id.emplace(entry["MESSAGE_ID"], entry).second) << "twice: " << entry["MESSAGE"];
  }
  const struct {
    const char *id;
    std::string message, app, directory;
  } expected[] = {
      {kAddDirectoryNotOpened,
       "Could not open directory \"" + dir / "plain" + "\" to add declarations: Not a directory",
       "Plain", dir / "plain"},
      {kRemoveDirectoryNotOpened,
       "Could not open directory \"" + dir / "missing" +
           "\" to remove declarations: No such file or directory",
       "Gone", dir / "missing"},
      {kAddUnanswered, "Add requests unanswered at the deadline: 1 of 2", "Lights", dir / "lights"},
      {kRemoveUnanswered, "Remove requests unanswered at the deadline: 2 of 2", "Lights",
       dir / "lights"},
  };
  EXPECT_EQ(by_id.size(), std::size(expected)) << read_file(out / "export");
  for (const auto &e : expected) {
    SCOPED_TRACE(e.message);
    ASSERT_EQ(by_id.count(e.id), 1u);
    Entry &entry = by_id[e.id];
    EXPECT_EQ(entry["SYSLOG_IDENTIFIER"], "Event declaration handler");
    EXPECT_EQ(entry["_TRANSPORT"], "journal");
    EXPECT_EQ(entry["PRIORITY"], "4");
    EXPECT_EQ(entry["SYSLOG_FACILITY"], "1");
    EXPECT_EQ(entry["MESSAGE"], e.message);
    EXPECT_EQ(entry["EDH_APP_NAME"], e.app);
    EXPECT_EQ(entry["EDH_APP_DIRECTORY"], e.directory);
    EXPECT_EQ(entry.count("EDH_FILE"), 0u);
  }

  std::string explained = read_file(out / "explained");
  for (const std::string &text :
       {std::string("Subject: Directory of Plain cannot be opened: nothing added"),
        "What to do: Make " + dir / "plain" + " a directory",
        std::string("Subject: Directory of Gone cannot be opened: nothing withdrawn"),
        std::string("Subject: Add requests of Lights unanswered at the deadline"),
        std::string("Subject: Remove requests of Lights unanswered at the deadline")}) {
    EXPECT_NE(explained.find(text), std::string::npos) << text << "\nin:\n" << explained;
  }
}

// The query that operators' documentation gives for lines that reach
// journald through its syslog socket, as they do where the native socket is
// not to be seen.
constexpr char kSyslogQuery[] =
    "journalctl _TRANSPORT=syslog SYSLOG_FACILITY=1 --grep='^Event declaration handler: '";

// The tool sends to the syslog socket when the native one is missing: here it
// is moved out of sight, and /dev/log, in a mount namespace of the tool's own,
// leads to the sandbox's journald. journalctl -t finds only the line sent
// natively; the documented query finds the others, and no other.
TEST(Journal, DocumentedQueryFindsLinesThatCameThroughTheSyslogSocket) {
  const std::string doc = read_file(OPERATING_DOC);
  EXPECT_NE(doc.find(kSyslogQuery), std::string::npos) << "the operators' page names the query";

  TempDir dir;
  make_dir(dir / "app");
  write_file(dir / "app/bad.xml", "<Declaration>");
  const std::string journal = "/run/systemd/journal";
  write_file(dir / "syslog-only.sh",
             "set -eu\n"
             "mkdir -p /run/sandbox/dev\n"
             "mount --rbind /dev /run/sandbox/dev\n"
             "mount -t tmpfs tmpfs /dev\n"
             "for node in null zero full random urandom; do\n"
             "  touch /dev/$node && mount --bind /run/sandbox/dev/$node /dev/$node\n"
             "done\n"
             "ln -s " +
                 journal +
                 "/dev-log /dev/log\n"
                 "\"$@\"\n");
  const std::string commands =
      "export EVENT2_REGISTRY_DIR=" + quoted(dir / "registry") + "\n" +
      tool_run_line("", {"-d", dir / "native", "-n", "Native", "-r"}, dir / "native-status") +
      "\nmv " + journal + "/socket " + journal + "/socket.hidden\n" + UNSHARE + " --mount sh " +
      quoted(dir / "syslog-only.sh") + " " +
      tool_run_line("", {"-d", dir / "app", "-n", "App", "-a"}, dir / "add-status") + "\n" +
      UNSHARE + " --mount sh " + quoted(dir / "syslog-only.sh") + " " +
      tool_run_line("", {"-d", dir / "gone", "-n", "Gone", "-r"}, dir / "remove-status") + "\n" +
      "mv " + journal + "/socket.hidden " + journal + "/socket\n" + "journalctl --sync\n" +
      kSyslogQuery + " --directory=/run/log/journal --no-pager -o export > " +
      quoted(dir / "found") + "\n";

  TempDir out;
  std::string why;
  if (!run_in_sandbox(out, commands, &why)) GTEST_SKIP() << why;
  EXPECT_EQ(read_file(dir / "native-status"), "1\n");
  EXPECT_EQ(read_file(dir / "add-status"), "1\n");
  EXPECT_EQ(read_file(dir / "remove-status"), "1\n");

  std::vector<Entry> native = parse_export(read_file(out / "export"));
  ASSERT_EQ(native.size(), 1u) << read_file(out / "export");
  EXPECT_EQ(native[0]["_TRANSPORT"], "journal");
  EXPECT_EQ(native[0]["EDH_APP_NAME"], "Native");

  // What journald records for a line from the syslog socket: the text after
  // the whole identifier, no SYSLOG_IDENTIFIER (the identifier has spaces),
  // and none of the tool's own fields.
  std::vector<Entry> found = parse_export(read_file(dir / "found"));
  const std::string prefix = "Event declaration handler: ";
  const std::string expected[] = {
      prefix + "Failed to load file: " + dir / "app/bad.xml",
      prefix + "File bad.xml is not a valid declaration xml",
      prefix + "Could not open directory \"" + dir / "gone" +
          "\" to remove declarations: No such file or directory",
  };
  ASSERT_EQ(found.size(), std::size(expected)) << read_file(dir / "found");
  for (size_t i = 0; i < found.size(); ++i) {
    Entry &entry = found[i];
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(entry["MESSAGE"], expected[i]);
    EXPECT_EQ(entry["_TRANSPORT"], "syslog");
    EXPECT_EQ(entry["PRIORITY"], "4");
    EXPECT_EQ(entry["SYSLOG_FACILITY"], "1");
    EXPECT_EQ(entry.count("SYSLOG_IDENTIFIER"), 0u) << entry["SYSLOG_IDENTIFIER"];
    EXPECT_EQ(entry.count("MESSAGE_ID"), 0u);
    EXPECT_EQ(entry.count("EDH_APP_NAME"), 0u);
  }
}

// journalctl compiles the catalog as the package installs it, and lists
// exactly one entry, with a subject, per id the tool sends.
TEST(Catalog, HasAnEntryForEveryMessageIdAndNoOther) {
  if (std::string(JOURNALCTL).empty()) GTEST_SKIP() << "journalctl not found";
  TempDir root;
  make_dir(root / "usr/lib/systemd/catalog");
  write_file(root / "usr/lib/systemd/catalog/event-declaration-handler.catalog",
             read_file(CATALOG_FILE));
  const std::string root_option = "--root=" + root.path();
  const gchar *update[] = {JOURNALCTL, "--update-catalog", root_option.c_str(), nullptr};
  const gchar *list[] = {JOURNALCTL, root_option.c_str(), "--list-catalog", nullptr};
  std::string listed;
  for (const gchar **argv : {update, list}) {
    g_autofree gchar *out = nullptr;
    g_autofree gchar *err = nullptr;
    gint status = 0;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, &out, &err, &status, nullptr));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[1] << ": " << err;
    EXPECT_STREQ(err, "") << argv[1] << ": the catalog must parse without complaint";
    listed = out;
  }

  std::set<std::string> ids;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) {
    std::string id = line.substr(0, line.find(' '));
    EXPECT_TRUE(ids.insert(id).second) << "listed twice: " << id;
    EXPECT_NE(line.find("event-declaration-handler: "), std::string::npos) << line;
    EXPECT_GT(line.size(), id.size() + sizeof("event-declaration-handler: ")) << "no subject";
  }
  std::set<std::string> sent;
  for (const char *message_id : kMessageIds) sent.insert(message_id);
  EXPECT_EQ(ids, sent);
}

// Every entry of the catalog ends in what to do, on the device where it is
// read: the validator is never there, so what to do sends the file to a
// development host to be checked, and a line about a fault of a file says so.
TEST(Catalog, EveryEntrySaysWhatToDoOnTheDevice) {
  std::istringstream lines(read_file(CATALOG_FILE));
  std::map<std::string, std::string> entries;  // id: the text, lines joined by spaces
  std::string id;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("-- ", 0) == 0) {
      id = line.substr(3);
      continue;
    }
    if (!id.empty()) entries[id] += (line.empty() ? "\n" : line) + " ";
  }
  ASSERT_EQ(entries.size(), kLogKindCount);
  for (const LineText &line : kLineTexts) {
    SCOPED_TRACE(line.format);
    const std::string &text = entries[line.message_id];
    const size_t to_do = text.find("\n What to do: ");
    ASSERT_NE(to_do, std::string::npos) << "no paragraph says what to do";
    const std::string what_to_do = text.substr(to_do);
    const bool about_a_fault = line.has_code || line.kind == LogKind::kFileNotParsed ||
                               line.kind == LogKind::kInvalidDeclarationFile;
    if (about_a_fault) {
      EXPECT_NE(what_to_do.find("copy @EDH_FILE@ to a development host and run "
                                "\"event-declaration-validate\" on it there"),
                std::string::npos)
          << what_to_do;
    }
    for (size_t at = what_to_do.find("event-declaration-validate"); at != std::string::npos;
         at = what_to_do.find("event-declaration-validate", at + 1)) {
      EXPECT_NE(what_to_do.find("development host"), std::string::npos) << what_to_do;
    }
  }
}

}  // namespace
