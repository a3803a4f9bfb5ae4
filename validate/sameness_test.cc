// The validator's errors are add mode's verdict: over every fixture, the
// example, the fuzz corpus and 400 mutations of valid files, the
// real tool in add mode (against the fake event library) rejects a file
// exactly when the validator reports an error for it, checking it from its
// path or from its bytes in memory, and the first error's message is the
// reader's own log line (or, for a file that does not load, load-failed where
// add mode says "Failed to load file"). Entries that a stat cannot reach, as
// a user without the capabilities that override file modes, are skipped by
// both, and each says so.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/unique_fd.h"
#include "tests/support/tool_run.h"
#include "tests/support/validator_run.h"
#include "validate/file_check.h"

namespace {

const std::string kSource = SOURCE_DIR;

struct Sample {
  std::string kind;
  std::string contents;
};

void add_folder(const std::string &kind, const std::string &folder, std::vector<Sample> *out) {
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr) << folder;
  // Sorted, so that the mutations are the same on every file system.
  std::vector<std::string> names;
  while (const gchar *name = g_dir_read_name(dir)) names.emplace_back(name);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    std::string path = folder;
    path += "/";
    path += name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) out->push_back({kind, read_file(path)});
  }
}

// Pieces that make or break declaration files.
const char *const kTokens[] = {
    "<Item>",
    "</Item>",
    "<Key>",
    "</Key>",
    "<Key/>",
    "<Tag/>",
    "<Tag>t</Tag>",
    " NiceName=\"n\"",
    " Unit=\"u\"",
    "<Integer>",
    "</Integer>",
    "<Float/>",
    "Itme",
    "<Items/>",
    " xmlns=\"urn:u\"",
    "<x:Key xmlns:x=\"urn:x\">k</x:Key>",
    "&amp;",
    "&e;",
    "<!DOCTYPE Declaration [<!ENTITY e \"x\">]>",
    "<![CDATA[c]]>",
    "<!-- c -->",
    " ",
    "\n",
    "<",
    ">",
    "\"",
    "/",
    "0x10",
    "true",
    "<Boolean NiceName=\"b\">",
};

// A random byte-level edit of |text|: a cut, an inserted token, or a doubled
// piece. Most of these no longer load.
std::string mutate_bytes(GRand *rand, std::string text) {
  const auto at =
      static_cast<std::size_t>(g_rand_int_range(rand, 0, static_cast<gint32>(text.size()) + 1));
  switch (g_rand_int_range(rand, 0, 3)) {
    case 0: text.erase(at, static_cast<std::size_t>(g_rand_int_range(rand, 1, 12))); break;
    case 1: text.insert(at, kTokens[g_rand_int_range(rand, 0, G_N_ELEMENTS(kTokens))]); break;
    default:
      text.insert(at, text.substr(at, static_cast<std::size_t>(g_rand_int_range(rand, 1, 40))));
  }
  return text;
}

const char *const kNames[] = {"Declaration", "Item", "Key",  "String", "Double", "Integer",
                              "Boolean",     "Tag",  "Itme", "Float",  "key",    "x:Key"};
const char *const kElements[] = {
    "<Tag>t</Tag>",
    "<Tag/>",
    "<Key/>",
    "<Key>k</Key>",
    "<Integer>1x</Integer>",
    "<Foo/>",
    "<Item/>",
    "<Item><Key>k</Key></Item>",
    "<Boolean>true</Boolean>",
    "text",
    "<Double NiceName=\"d\">1,5</Double>",
    "<Key NiceName=\"n\">k</Key>",
};
const char *const kAttributes[] = {" NiceName=\"n\"",  " NameSpace=\"s\"",   " Unit=\"u\"",
                                   " xmlns=\"urn:u\"", " xmlns:x=\"urn:x\"", " a=\"1\""};

// A random position just after a '>' or a start tag's name; npos if none.
std::size_t random_place(GRand *rand, const std::string &text, bool in_start_tag) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (!in_start_tag && text[i] == '>') places.push_back(i + 1);
    if (in_start_tag && text[i] == '<' && g_ascii_isalpha(text[i + 1])) {
      std::size_t end = text.find_first_of(" />", i);
      if (end != std::string::npos) places.push_back(end);
    }
  }
  if (places.empty()) return std::string::npos;
  return places[g_rand_int_range(rand, 0, static_cast<gint32>(places.size()))];
}

// A random edit that keeps the text well-formed XML, mostly: an element
// renamed, inserted or emptied, or an attribute added.
std::string mutate_structure(GRand *rand, std::string text) {
  switch (g_rand_int_range(rand, 0, 4)) {
    case 0: {
      const char *from = kNames[g_rand_int_range(rand, 0, G_N_ELEMENTS(kNames))];
      const char *to = kNames[g_rand_int_range(rand, 0, G_N_ELEMENTS(kNames))];
      for (const std::string &tag : {std::string("<") + from, std::string("</") + from}) {
        const std::string into = tag[1] == '/' ? std::string("</") + to : std::string("<") + to;
        for (std::size_t at = text.find(tag + ">"); at != std::string::npos;
             at = text.find(tag + ">", at + into.size())) {
          text.replace(at, tag.size(), into);
        }
      }
      break;
    }
    case 1:
      if (std::size_t at = random_place(rand, text, false); at != std::string::npos) {
        text.insert(at, kElements[g_rand_int_range(rand, 0, G_N_ELEMENTS(kElements))]);
      }
      break;
    case 2:
      if (std::size_t at = random_place(rand, text, true); at != std::string::npos) {
        text.insert(at, kAttributes[g_rand_int_range(rand, 0, G_N_ELEMENTS(kAttributes))]);
      }
      break;
    default:
      if (std::size_t at = random_place(rand, text, false); at != std::string::npos) {
        const std::size_t end = text.find('<', at);
        if (end != std::string::npos) text.erase(at, end - at);
      }
  }
  return text;
}

std::string mutate(GRand *rand, std::string text) {
  const int edits = g_rand_int_range(rand, 1, 3);
  for (int e = 0; e < edits; ++e) {
    text = g_rand_int_range(rand, 0, 8) == 0 ? mutate_bytes(rand, std::move(text))
                                             : mutate_structure(rand, std::move(text));
  }
  return text;
}

struct Verdict {
  bool rejected = false;
  std::string first;  // first error message, or "load-failed"
};

// Add mode on |path|, alone in its application directory.
Verdict add_mode_verdict(const std::string &directory, const std::string &path) {
  ToolResult result =
      run_tool({"-d", directory, "-n", "App", "-a"}, {.library = EventLibrary::kFake});
  EXPECT_TRUE(result.status == 0 || result.status == 1) << path;
  Verdict verdict;
  verdict.rejected = result.status == 1;
  if (verdict.rejected && !result.log.empty()) {
    const std::string &line = result.log.front().message;
    verdict.first = line == "Failed to load file: " + path ? "load-failed" : line;
  }
  return verdict;
}

// The validator's verdict on each path, from one run over all of them.
std::map<std::string, Verdict> validator_verdicts(const std::vector<std::string> &paths) {
  std::vector<std::string> args = {"--format=json"};
  args.insert(args.end(), paths.begin(), paths.end());
  ValidatorResult result = run_validator(args);
  std::map<std::string, Verdict> verdicts;
  g_autoptr(JsonParser) parser = json_parser_new();
  if (!json_parser_load_from_data(parser, result.out.c_str(), -1, nullptr)) {
    ADD_FAILURE() << "validator output is not JSON: " << result.out << result.err;
    return verdicts;
  }
  JsonArray *array = json_node_get_array(json_parser_get_root(parser));
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    JsonObject *o = json_array_get_object_element(array, i);
    if (std::string(json_object_get_string_member(o, "severity")) != "error") continue;
    Verdict &verdict = verdicts[json_object_get_string_member(o, "file")];
    if (verdict.rejected) continue;
    verdict.rejected = true;
    const std::string code = json_object_get_string_member(o, "code");
    verdict.first = code == "load-failed" ? code : json_object_get_string_member(o, "message");
  }
  return verdicts;
}

// Every fixture, the example, the fuzz corpus and 400 mutations of the valid
// ones (fixed seed), each with its kind.
std::vector<Sample> make_samples() {
  std::vector<Sample> samples;
  for (const char *folder : {"invalid", "valid", "validate"}) {
    add_folder(std::string("fixture ") + folder, kSource + "/tests/fixtures/" + folder, &samples);
  }
  add_folder("example", kSource + "/example/lights", &samples);
  add_folder("fuzz corpus", kSource + "/fuzz/corpus/declaration", &samples);
  std::vector<std::string> valid;
  for (const Sample &s : samples) {
    if (s.contents.find("<Declaration>") != std::string::npos && s.kind != "fixture invalid") {
      valid.push_back(s.contents);
    }
  }
  EXPECT_FALSE(valid.empty());
  g_autoptr(GRand) rand = g_rand_new_with_seed(20261223);
  for (int i = 0; i < 400 && !valid.empty(); ++i) {
    const std::string &base = valid[g_rand_int_range(rand, 0, static_cast<gint32>(valid.size()))];
    samples.push_back({"mutation", mutate(rand, base)});
  }
  return samples;
}

TEST(Sameness, ValidatorErrorsAreAddModesVerdict) {
  const std::vector<Sample> samples = make_samples();
  TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::string> directories;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    directories.push_back(dir / std::to_string(i));
    make_dir(directories.back());
    paths.push_back(directories.back() + "/f.xml");
    write_file(paths.back(), samples[i].contents);
  }
  std::map<std::string, Verdict> validator = validator_verdicts(paths);

  std::map<std::string, int> counts;
  std::map<std::string, int> rejected;
  std::map<std::string, int> unloaded;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    Verdict add = add_mode_verdict(directories[i], paths[i]);
    Verdict checked = validator[paths[i]];
    EXPECT_EQ(checked.rejected, add.rejected) << samples[i].kind << ":\n" << samples[i].contents;
    EXPECT_EQ(checked.first, add.first) << samples[i].kind << ":\n" << samples[i].contents;
    // The same bytes checked from memory, as an editor's text is.
    FileDiagnostics in_memory = check_file(paths[i], paths[i], &samples[i].contents);
    settle(&in_memory, SeverityPolicy());
    Verdict from_memory;
    for (const Diagnostic &d : in_memory.diagnostics) {
      if (d.level != Level::kError) continue;
      from_memory = {true, d.code == Code::kLoadFailed ? "load-failed" : d.message.str()};
      break;
    }
    EXPECT_EQ(in_memory.rejected, add.rejected) << samples[i].contents;
    EXPECT_EQ(from_memory.first, add.first) << samples[i].contents;
    counts[samples[i].kind] += 1;
    rejected[samples[i].kind] += add.rejected ? 1 : 0;
    unloaded[samples[i].kind] += add.first == "load-failed" ? 1 : 0;
  }
  for (const auto &[kind, count] : counts) {
    std::cout << kind << ": " << count << " files, " << rejected[kind] << " rejected ("
              << unloaded[kind] << " not loaded)\n";
  }
}

// The first line add mode logs about a rejected file, and the entry it names.
struct Rejection {
  std::string entry;
  std::string first;  // as in Verdict
};

// Add mode over a whole directory stops at the first file it rejects in
// listing order; the validator's first error in its output, which follows the
// same listing, must be that file's.
TEST(Sameness, DirectoriesFailAtTheFileAddModeStopsAt) {
  // The samples split by the validator's verdict, so that most directories
  // hold few rejected files; the verdicts themselves are checked above.
  const std::vector<Sample> samples = make_samples();
  TempDir dir;
  std::vector<std::string> sample_paths;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    sample_paths.push_back(dir / ("sample" + std::to_string(i)));
    write_file(sample_paths.back(), samples[i].contents);
  }
  std::map<std::string, Verdict> verdicts = validator_verdicts(sample_paths);
  std::vector<const Sample *> accepted, refused;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    (verdicts[sample_paths[i]].rejected ? refused : accepted).push_back(&samples[i]);
  }
  ASSERT_FALSE(accepted.empty());
  ASSERT_FALSE(refused.empty());
  auto pick = [](GRand *rand, const std::vector<const Sample *> &from) {
    return from[g_rand_int_range(rand, 0, static_cast<gint32>(from.size()))];
  };
  g_autoptr(GRand) rand = g_rand_new_with_seed(1223);
  std::vector<std::string> directories;
  for (int d = 0; d < 40; ++d) {
    directories.push_back(dir / std::to_string(d));
    make_dir(directories.back());
    // Six files; none, one or two of them rejected, anywhere in the listing.
    const int bad = g_rand_int_range(rand, 0, 3);
    for (int f = 0; f < 6; ++f) {
      const Sample *sample = f < bad ? pick(rand, refused) : pick(rand, accepted);
      write_file(directories.back() + "/f" + std::to_string(f) + ".xml", sample->contents);
    }
  }
  std::vector<std::string> args = {"--format=json"};
  args.insert(args.end(), directories.begin(), directories.end());
  ValidatorResult result = run_validator(args);
  g_autoptr(JsonParser) parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, result.out.c_str(), -1, nullptr)) << result.err;
  // Directory → its first error, in output order.
  std::map<std::string, Rejection> validator;
  JsonArray *array = json_node_get_array(json_parser_get_root(parser));
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    JsonObject *o = json_array_get_object_element(array, i);
    if (std::string(json_object_get_string_member(o, "severity")) != "error") continue;
    const std::string file = json_object_get_string_member(o, "file");
    const std::string directory = file.substr(0, file.rfind('/'));
    if (validator.count(directory) != 0) continue;
    const std::string code = json_object_get_string_member(o, "code");
    validator[directory] = {
        file.substr(directory.size() + 1),
        code == "load-failed" ? code : json_object_get_string_member(o, "message")};
  }

  int rejected = 0;
  for (const std::string &directory : directories) {
    ToolResult add =
        run_tool({"-d", directory, "-n", "App", "-a"}, {.library = EventLibrary::kFake});
    const bool found = validator.count(directory) != 0;
    EXPECT_EQ(add.status == 1, found) << directory;
    if (add.status != 1 || !found || add.log.empty()) continue;
    ++rejected;
    // The last line names the entry: "File %s is not a valid declaration xml\n".
    const std::string &last = add.log.back().message;
    const std::string entry = last.substr(5, last.find(' ', 5) - 5);
    const std::string &line = add.log.front().message;
    std::string unloaded = "Failed to load file: ";
    unloaded += directory;
    unloaded += "/";
    unloaded += entry;
    const std::string first = line == unloaded ? "load-failed" : line;
    EXPECT_EQ(validator[directory].entry, entry) << directory;
    EXPECT_EQ(validator[directory].first, first) << directory;
  }
  std::cout << directories.size() << " directories of 6 files, " << rejected << " rejected\n";
}

// Gives directories and files their mode back when the test ends, so that
// they can go.
struct ModesBack {
  std::vector<std::string> paths;
  ~ModesBack() {
    for (const std::string &path : paths) (void)chmod(path.c_str(), 0700);
  }
};

// Removes files of a directory whose paths are too long to remove them by.
struct RemovedAt {
  UniqueFd dir;
  std::vector<std::string> names;
  ~RemovedAt() {
    if (!dir.valid()) return;
    for (const std::string &name : names) (void)unlinkat(dir.get(), name.c_str(), 0);
  }
};

const char kValid[] = "<Declaration><Item><Key>k</Key><Integer>1</Integer></Item></Declaration>\n";

// An application directory whose entries a stat may not reach, and what add
// mode and the validator make of it.
struct Unreachable {
  const char *label;
  // Makes the application in |app|, below |root|; returns the directory to
  // give the tool and the validator. |later| runs after them.
  std::string (*make)(const std::string &root, const std::string &app, ModesBack *modes);
  int add_status;
  // Add mode's lines, with DIR for the directory given and each entry; the
  // validator's text lines likewise.
  std::vector<std::string> log;
  std::vector<std::string> validator;
};

std::string filled(std::string text, const std::string &dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at))
    text.replace(at, 3, dir), at += dir.size();
  return text;
}

std::string make_unsearchable(const std::string &, const std::string &app, ModesBack *modes) {
  write_file(app + "/lamp.xml", kValid);
  modes->paths.push_back(app);
  EXPECT_EQ(chmod(app.c_str(), 0444), 0);
  return app;
}

std::string make_unreadable_file(const std::string &, const std::string &app, ModesBack *modes) {
  write_file(app + "/locked.xml", kValid);
  modes->paths.push_back(app + "/locked.xml");
  EXPECT_EQ(chmod((app + "/locked.xml").c_str(), 0), 0);
  return app;
}

std::string make_unreadable_subdirectory(const std::string &, const std::string &app,
                                         ModesBack *modes) {
  make_dir(app + "/sub.xml");
  write_file(app + "/sub.xml/inside.xml", kValid);
  modes->paths.push_back(app + "/sub.xml");
  EXPECT_EQ(chmod((app + "/sub.xml").c_str(), 0), 0);
  return app;
}

std::string make_link_into_unsearchable(const std::string &root, const std::string &app,
                                        ModesBack *modes) {
  make_dir(root + "/locked");
  write_file(root + "/locked/lamp.xml", kValid);
  EXPECT_EQ(symlink((root + "/locked/lamp.xml").c_str(), (app + "/lamp.xml").c_str()), 0);
  modes->paths.push_back(root + "/locked");
  EXPECT_EQ(chmod((root + "/locked").c_str(), 0444), 0);
  return app;
}

// A directory whose path fits the system's limit, holding entries whose
// paths do not, and one whose path does.
std::string make_too_long(const std::string &app, RemovedAt *removed) {
  std::string deep = app;
  const std::string level(200, 'd');
  while (deep.size() + level.size() + 1 < PATH_MAX - 30) {
    deep += "/" + level;
    make_dir(deep);
  }
  removed->dir.reset(open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(removed->dir.valid());
  removed->names = {std::string(200, 'f') + ".xml", std::string(200, 'g') + ".xml", "s.xml"};
  for (const std::string &name : removed->names) {
    UniqueFd file(openat(removed->dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_TRUE(file.valid());
    EXPECT_EQ(write(file.get(), kValid, strlen(kValid)), static_cast<ssize_t>(strlen(kValid)));
  }
  return deep;
}

const Unreachable kUnreachable[] = {
    {"unsearchable directory",
     make_unsearchable,
     0,
     {"Skipped 1 entries that cannot be examined: Permission denied (the first: lamp.xml)\n"},
     {"DIR/lamp.xml:1:1: warning: add mode skips this entry: it cannot be examined: Permission "
      "denied"}},
    // The stat sees a regular file: add mode reads it, and cannot.
    {"unreadable regular file",
     make_unreadable_file,
     1,
     {"Failed to load file: DIR/locked.xml", "File locked.xml is not a valid declaration xml\n"},
     {"DIR/locked.xml:1:1: error: Permission denied"}},
    {"unreadable subdirectory",
     make_unreadable_subdirectory,
     0,
     {},
     {"DIR/sub.xml:1:1: warning: add mode skips this entry: it is a directory"}},
    {"link into an unsearchable directory",
     make_link_into_unsearchable,
     0,
     {"Skipped 1 entries that cannot be examined: Permission denied (the first: lamp.xml)\n"},
     {"DIR/lamp.xml:1:1: warning: add mode skips this entry: it cannot be examined: Permission "
      "denied"}},
};

TEST(Sameness, EntriesAStatCannotReachAreSkippedByBoth) {
  for (const Unreachable &c : kUnreachable) {
    SCOPED_TRACE(c.label);
    TempDir root;
    const std::string app = root / "app";
    make_dir(app);
    ModesBack modes;
    const std::string dir = c.make(root.path(), app, &modes);
    std::optional<ToolResult> added =
        run_tool_bound_by_modes({"-d", dir, "-n", "App", "-a"}, {.library = EventLibrary::kFake});
    std::optional<ValidatorResult> checked = run_validator_bound_by_modes({dir});
    if (!added || !checked) GTEST_SKIP() << "cannot run the programs bound by file modes here";
    EXPECT_EQ(added->status, c.add_status);
    std::vector<std::string> lines;
    lines.reserve(added->log.size());
    for (const LogLine &line : added->log) lines.push_back(line.message);
    std::vector<std::string> log;
    log.reserve(c.log.size());
    for (const std::string &line : c.log) log.push_back(filled(line, dir));
    EXPECT_EQ(lines, log);
    std::string expected;
    for (const std::string &line : c.validator) expected += filled(line, dir) + "\n";
    EXPECT_EQ(checked->out, expected);
    EXPECT_EQ(checked->status, c.add_status);
  }
}

// Entries whose paths are longer than the system takes, beside one that
// fits, and a directory of many entries that cannot be examined: add mode
// says so in one line per reason, however many entries there are.
TEST(Sameness, EntriesAStatCannotReachAreToldOncePerReason) {
  TempDir root;
  const std::string app = root / "app";
  make_dir(app);
  ModesBack modes;
  RemovedAt removed;
  const std::string deep = make_too_long(app, &removed);
  make_dir(root / "locked");
  modes.paths.push_back(root / "locked");
  constexpr int kLocked = 1000;
  for (int i = 0; i < kLocked; ++i) write_file(root / ("locked/" + std::to_string(i)), kValid);
  ASSERT_EQ(symlink((root / "locked/0").c_str(), (deep + "/l").c_str()), 0);
  removed.names.emplace_back("l");
  ASSERT_EQ(chmod((root / "locked").c_str(), 0444), 0);

  std::optional<ToolResult> added =
      run_tool_bound_by_modes({"-d", deep, "-n", "App", "-a"},
                              {.library = EventLibrary::kFake, .fake_calls = root / "calls"});
  std::optional<ToolResult> many = run_tool_bound_by_modes(
      {"-d", root / "locked", "-n", "App", "-a"}, {.library = EventLibrary::kFake});
  std::optional<ValidatorResult> checked = run_validator_bound_by_modes({deep});
  if (!added || !many || !checked)
    GTEST_SKIP() << "cannot run the programs bound by file modes here";
  EXPECT_EQ(added->status, 0);
  // Two reasons, each with the first entry it held back.
  ASSERT_EQ(added->log.size(), 2u) << added->log.size();
  bool too_long = false;
  bool denied = false;
  for (const LogLine &line : added->log) {
    too_long |= line.message.rfind(
                    "Skipped 2 entries that cannot be examined: File name too long "
                    "(the first: ",
                    0) == 0;
    denied |= line.message ==
              "Skipped 1 entries that cannot be examined: Permission denied (the first: l)\n";
  }
  EXPECT_TRUE(too_long && denied) << added->log[0].message << added->log[1].message;
  // The file whose path fits is read and registered.
  EXPECT_NE(read_file(root / "calls").size(), 0u);

  ASSERT_TRUE(many);
  EXPECT_EQ(many->status, 0);
  ASSERT_EQ(many->log.size(), 1u);
  EXPECT_EQ(many->log[0].message.rfind("Skipped 1000 entries that cannot be examined: Permission "
                                       "denied (the first: ",
                                       0),
            0u)
      << many->log[0].message;

  const std::string too_long_tail = "cannot be examined: File name too long";
  int too_long_lines = 0;
  for (std::size_t at = checked->out.find(too_long_tail); at != std::string::npos;
       at = checked->out.find(too_long_tail, at + 1))
    ++too_long_lines;
  EXPECT_EQ(too_long_lines, 2) << checked->out;
  EXPECT_NE(checked->out.find(deep + "/l:1:1: warning: add mode skips this entry: it cannot be "
                                     "examined: Permission denied"),
            std::string::npos);
  EXPECT_EQ(checked->out.find("s.xml"), std::string::npos);
}

}  // namespace
