// The validator's SARIF output through the real binary: its rules are the
// codes with the explanations of --explain, its results the diagnostics of
// the JSON output; and, on the example, the mistakes file and a directory with
// every code, it passes the official SARIF 2.1.0 schema and Microsoft's SARIF
// multitool (whose rules check what code-scanning services need).
#include <sys/wait.h>

#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/validator_run.h"

namespace {

const std::string kSource = SOURCE_DIR;
const std::string kTools = SARIF_TOOLS_DIR;
// These paths point into an installed set of npm packages. The tests that use them look for the
// files first and skip themselves when they are absent, so a machine without the tools still runs
// the rest.
const std::string kSchema =
    kTools + "/node_modules/@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json";
const std::string kMultitool =
    kTools + "/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool";
const std::string kPython = PYTHON3_PATH;

// A parsed JSON document; fails the test when the text is not one.
class Json {
 public:
  // The length -1 makes the parser read up to the first NUL. A parse failure is recorded without
  // ending the test, so the lookups that follow run and add their own failures.
  explicit Json(const std::string &text) : parser_(json_parser_new()) {
    g_autoptr(GError) error = nullptr;
    if (!json_parser_load_from_data(parser_, text.c_str(), -1, &error)) {
      ADD_FAILURE() << error->message << "\n" << text;
    }
  }
  ~Json() { g_object_unref(parser_); }
  // The destructor gives back the one reference this object holds; a copy would give it back
  // twice.
  Json(const Json &) = delete;
  Json &operator=(const Json &) = delete;

  // The node belongs to the parser, as do the nodes reached from it through at(), so a Json has to
  // outlive every node taken from it.
  JsonNode *root() const { return json_parser_get_root(parser_); }

 private:
  JsonParser *parser_;
};

// The member at |path| ("runs/0/tool/driver") below |node|, or NULL.
JsonNode *at(JsonNode *node, const std::string &path) {
  // Each step goes one level down: for "runs/0/tool", the member "runs", then element 0 of that
  // array, then the member "tool". A null |node| gives null at once, so lookups can be chained on
  // a failed one. An empty path has no steps and gives |node| itself.
  g_auto(GStrv) steps = g_strsplit(path.c_str(), "/", -1);
  for (gchar **step = steps; node != nullptr && *step != nullptr; ++step) {
    if (JSON_NODE_HOLDS_OBJECT(node)) {
      JsonObject *object = json_node_get_object(node);
      node =
          json_object_has_member(object, *step) ? json_object_get_member(object, *step) : nullptr;
    } else if (JSON_NODE_HOLDS_ARRAY(node)) {
      JsonArray *array = json_node_get_array(node);
      // A step that is no number parses as 0, so a member name used on an array by mistake reads
      // its first element. An index past the end gives null on the next line.
      const guint index = static_cast<guint>(g_ascii_strtoull(*step, nullptr, 10));
      node = index < json_array_get_length(array) ? json_array_get_element(array, index) : nullptr;
    } else {
      node = nullptr;
    }
  }
  return node;
}

// A missing value and one of another type are both recorded as failures, and "" lets the caller go
// on to its next check. Use at() directly for a member that may be absent.
std::string text_at(JsonNode *node, const std::string &path) {
  JsonNode *found = at(node, path);
  if (found == nullptr || json_node_get_value_type(found) != G_TYPE_STRING) {
    ADD_FAILURE() << "no string at " << path;
    return "";
  }
  return json_node_get_string(found);
}

// Takes JSON integers only: 3.0 is held as a double and fails. The -1 given on failure leads
// nowhere as an index either: "rules/-1" wraps to a huge unsigned number, beyond the array, so
// text_at() fails too.
gint64 number_at(JsonNode *node, const std::string &path) {
  JsonNode *found = at(node, path);
  if (found == nullptr || json_node_get_value_type(found) != G_TYPE_INT64) {
    ADD_FAILURE() << "no number at " << path;
    return -1;
  }
  return json_node_get_int(found);
}

// A missing array counts as 0 after the failure is recorded, so a loop bounded by it does not run.
guint length_at(JsonNode *node, const std::string &path) {
  JsonNode *found = at(node, path);
  if (found == nullptr || !JSON_NODE_HOLDS_ARRAY(found)) {
    ADD_FAILURE() << "no array at " << path;
    return 0;
  }
  return json_array_get_length(json_node_get_array(found));
}

// The codes --help lists, in its order.
std::vector<std::string> codes_of_help() {
  ValidatorResult help = run_validator({"--help"});
  std::vector<std::string> codes;
  g_auto(GStrv) lines = g_strsplit(help.out.c_str(), "\n", -1);
  for (gchar **line = lines; *line != nullptr; ++line) {
    // Keeps lines indented by exactly two spaces; deeper ones are continuation text.
    if (!g_str_has_prefix(*line, "  ") || g_str_has_prefix(*line, "   ")) continue;
    const std::string text = *line + 2;
    const std::size_t space = text.find(" (");
    // The first space must be the one before the parenthesis, so a code is a single word.
    // "number-octal (warning)" gives "number-octal"; "two words (error)" has its first space at 3
    // but " (" at 9, and is passed over.
    if (space != std::string::npos && text.find(' ') == space &&
        (text.ends_with("(error)") || text.ends_with("(warning)")))
      codes.push_back(text.substr(0, space));
  }
  EXPECT_FALSE(codes.empty()) << help.out;
  return codes;
}

// A directory with every code: the fixtures the validator's tests show each
// code with, and entries whose names and kinds give the rest.
std::string every_code_directory(const TempDir &dir) {
  std::string app = dir / "events";
  make_dir(app);
  // The folder's name becomes a prefix of each copy, so that files of the same name in both
  // folders do not overwrite each other.
  for (const char *folder : {"invalid", "validate"}) {
    const std::string from = kSource + "/tests/fixtures/" + folder;
    // A folder that cannot be opened is passed over here without a failure. The loss shows later,
    // when a code that only its files give is not among the results.
    g_autoptr(GDir) listing = g_dir_open(from.c_str(), 0, nullptr);
    while (const gchar *name = listing != nullptr ? g_dir_read_name(listing) : nullptr) {
      if (g_str_has_suffix(name, ".xml"))
        write_file(app + "/" + folder + "-" + name, read_file(from + "/" + name));
    }
  }
  const std::string valid = read_file(kSource + "/example/lights/lamp.xml");
  // The same text goes under each name, so the names alone tell these entries apart.
  for (const char *name : {"lamp.xml", "lamp.xml~", ".xml", "notes", "power.xml.bak"})
    write_file(app + "/" + name, valid);
  make_dir(app + "/old");
  return app;
}

struct Output {
  std::string name;
  std::string path;  // of the SARIF file
  std::string text;
};

// The validator's SARIF output for |args|, kept in a file of |dir|.
Output sarif_of(const TempDir &dir, const std::string &name, const std::vector<std::string> &args) {
  // The format comes first and |args| follow unchanged, so they may hold further options as well
  // as paths.
  std::vector<std::string> all = {"--format=sarif"};
  all.insert(all.end(), args.begin(), args.end());
  ValidatorResult result = run_validator(all);
  // Both 0 and 1 are accepted, since some inputs are meant to have errors. Status 2 is what a path
  // that cannot be checked gives, and would mean that the output covers less than was asked.
  EXPECT_NE(result.status, 2) << name << "\n" << result.err;
  Output output{name, dir / (name + ".sarif"), result.out};
  write_file(output.path, output.text);
  return output;
}

// |path| relative to the working directory.
std::string relative(const std::string &path) {
  return std::filesystem::relative(path, std::filesystem::current_path()).string();
}

// The outputs the official checks run on: paths absolute and relative.
std::vector<Output> checked_outputs(const TempDir &dir) {
  // The SARIF files stand in |dir| beside the "events" directory, not inside it, so they do not
  // become input of the run. |dir| must outlive the returned outputs, whose paths lie in it. The
  // two severity settings make the last output carry rule overrides, which the checkers then see
  // as well.
  return {
      sarif_of(dir, "example", {kSource + "/example/lights"}),
      sarif_of(dir, "mistakes", {relative(kSource + "/example/mistakes/lamp.xml")}),
      sarif_of(dir, "every-code",
               {"--severity", "number-octal=error", "--severity", "duplicate-tag=off",
                every_code_directory(dir)}),
  };
}

TEST(Sarif, OneRunWhoseRulesAreTheCodesWithTheirExplanations) {
  ValidatorResult result = run_validator({"--format=sarif", kSource + "/example/lights"});
  EXPECT_EQ(result.status, 0) << result.err;
  Json json(result.out);
  JsonNode *root = json.root();
  EXPECT_EQ(text_at(root, "version"), "2.1.0");
  EXPECT_EQ(text_at(root, "$schema"), "https://json.schemastore.org/sarif-2.1.0.json");
  ASSERT_EQ(length_at(root, "runs"), 1u);
  JsonNode *run = at(root, "runs/0");
  EXPECT_EQ(text_at(run, "tool/driver/name"), "event-declaration-validate");
  EXPECT_EQ(text_at(run, "tool/driver/version"), EDH_PROJECT_VERSION);
  EXPECT_EQ(text_at(run, "columnKind"), "unicodeCodePoints");
  EXPECT_EQ(length_at(run, "results"), 0u);
  EXPECT_TRUE(json_node_get_boolean(at(run, "invocations/0/executionSuccessful")));

  const std::vector<std::string> codes = codes_of_help();
  // Fatal on a mismatch, because the loop below pairs rules and codes by index.
  ASSERT_EQ(length_at(run, "tool/driver/rules"), codes.size());
  for (guint i = 0; i < codes.size(); ++i) {
    const std::string rule = "tool/driver/rules/" + std::to_string(i);
    EXPECT_EQ(text_at(run, rule + "/id"), codes[i]);
    // The texts of --explain, from the same table.
    ValidatorResult explained = run_validator({"--explain", codes[i]});
    const std::string meaning = text_at(run, rule + "/shortDescription/text");
    const std::string full = text_at(run, rule + "/fullDescription/text");
    const std::string help = text_at(run, rule + "/help/text");
    const std::string level = text_at(run, rule + "/defaultConfiguration/level");
    // Rebuilds how --explain begins: the code, its level in parentheses, an empty line and the
    // meaning. For number-octal the first line is "number-octal (warning)".
    std::string heading = codes[i];
    heading += " (" + level + ")\n\n";
    heading += meaning;
    heading += "\n";
    // Searching backwards from position 0 can match only there, so this asks whether the output
    // starts with the heading.
    EXPECT_EQ(explained.out.rfind(heading, 0), 0u) << explained.out;
    ASSERT_TRUE(help.starts_with("Fix: ")) << help;
    EXPECT_NE(explained.out.find("\n" + help + "\n"), std::string::npos) << help;
    EXPECT_TRUE(full.starts_with(meaning + " On the device: ")) << full;
    // The 16 is the length of " On the device: " with both its spaces, the text the line above
    // requires after the meaning. What remains is the sentence that --explain prints on a line of
    // its own. Change the number together with that text.
    EXPECT_NE(explained.out.find("\nOn the device: " + full.substr(meaning.size() + 16) + "\n"),
              std::string::npos)
        << full;
    EXPECT_FALSE(text_at(run, rule + "/name").empty());
  }
}

// One result per diagnostic, as the JSON output gives them, with the run's
// severities; the rules' index fits the rules' order.
TEST(Sarif, ResultsAreTheDiagnosticsOfTheJsonOutput) {
  TempDir dir;
  const std::string app = every_code_directory(dir);
  const std::vector<std::string> settings = {"--severity", "number-octal=error", "--severity",
                                             "duplicate-tag=off"};
  // Both runs get the same settings and the same directory and differ only in the format, so their
  // diagnostics can be compared one by one.
  std::vector<std::string> args = settings;
  args.push_back("--format=sarif");
  args.push_back(app);
  ValidatorResult sarif = run_validator(args);
  args = settings;
  args.push_back("--format=json");
  args.push_back(app);
  ValidatorResult plain = run_validator(args);
  EXPECT_EQ(sarif.status, 1);
  EXPECT_EQ(plain.status, 1);
  Json sarif_json(sarif.out);
  Json plain_json(plain.out);
  JsonNode *run = at(sarif_json.root(), "runs/0");
  const guint count = json_array_get_length(json_node_get_array(plain_json.root()));
  // Fatal on a mismatch: results and diagnostics are paired by position, which also requires both
  // formats to write them in the same order.
  ASSERT_EQ(length_at(run, "results"), count);
  std::set<std::string> seen;
  for (guint i = 0; i < count; ++i) {
    JsonNode *result = at(run, "results/" + std::to_string(i));
    JsonNode *expected = at(plain_json.root(), std::to_string(i));
    const std::string code = text_at(expected, "code");
    seen.insert(code);
    EXPECT_EQ(text_at(result, "ruleId"), code);
    const gint64 index = number_at(result, "ruleIndex");
    // Follows the index back into the rules and compares the id found there, so an index that is
    // in range but points at the wrong rule fails.
    EXPECT_EQ(text_at(run, "tool/driver/rules/" + std::to_string(index) + "/id"), code);
    EXPECT_EQ(text_at(result, "level"), text_at(expected, "severity"));
    EXPECT_EQ(text_at(result, "message/text"), text_at(expected, "message"));
    JsonNode *where = at(result, "locations/0/physicalLocation");
    // The paths are absolute, and their names need no escape.
    EXPECT_EQ(text_at(where, "artifactLocation/uri"), "file://" + text_at(expected, "file"));
    EXPECT_EQ(number_at(where, "region/startLine"), number_at(expected, "line"));
    EXPECT_EQ(number_at(where, "region/startColumn"), number_at(expected, "column"));
  }
  // The third slash shows that the path was absolute; the comparison in the loop would hold for a
  // relative one too.
  EXPECT_TRUE(text_at(at(run, "results/0"), "locations/0/physicalLocation/artifactLocation/uri")
                  .starts_with("file:///"));
  // Every code but the one turned off is there; the raised one as an error.
  std::vector<std::string> codes = codes_of_help();
  std::erase(codes, "duplicate-tag");
  // A code newly listed by --help fails here until a fixture or an entry made by
  // every_code_directory() brings it out.
  for (const std::string &code : codes) EXPECT_TRUE(seen.contains(code)) << code;
  EXPECT_FALSE(seen.contains("duplicate-tag"));
  // Matches the raw text, so it depends on the JSON output's spacing and on severity standing
  // right before code.
  EXPECT_NE(plain.out.find("\"severity\": \"error\", \"code\": \"number-octal\""),
            std::string::npos);
  // The run records what --severity changed.
  EXPECT_EQ(text_at(run, "invocations/0/ruleConfigurationOverrides/0/descriptor/id"),
            "number-octal");
  EXPECT_EQ(text_at(run, "invocations/0/ruleConfigurationOverrides/0/configuration/level"),
            "error");
  // A code set to off is recorded as a configuration that is not enabled, while a raised one is
  // recorded by its new level.
  EXPECT_EQ(text_at(run, "invocations/0/ruleConfigurationOverrides/1/descriptor/id"),
            "duplicate-tag");
  EXPECT_FALSE(json_node_get_boolean(
      at(run, "invocations/0/ruleConfigurationOverrides/1/configuration/enabled")));
}

// A URI reference relative to the working directory as given; a name with
// any bytes still gives a valid URI.
TEST(Sarif, FileUrisAreAsGivenAndPercentEncoded) {
  TempDir dir;
  make_dir(dir / "app");
  // The name mixes a two-byte UTF-8 letter, a space, a "#" and a byte that is not UTF-8. They come
  // out as %C3%A9, %20, %23 and %FF; the "1" after the "#" stays, which makes "%231". The content
  // has to give at least one diagnostic, or there would be no location to read.
  write_file(dir / "app/caf\xc3\xa9 #1\xff.xml", "<Declarations/>");
  ValidatorResult result = run_validator({"--format=sarif", dir / "app"});
  Json json(result.out);
  const std::string uri =
      text_at(json.root(), "runs/0/results/0/locations/0/physicalLocation/artifactLocation/uri");
  EXPECT_TRUE(uri.starts_with("file:///")) << uri;
  EXPECT_TRUE(uri.ends_with("/app/caf%C3%A9%20%231%FF.xml")) << uri;
}

TEST(Sarif, ARelativePathStaysRelative) {
  const std::string path = relative(kSource + "/example/mistakes/lamp.xml");
  // Stops here if the path came out absolute, since the comparison below is about relative ones.
  // It compares with the path itself, so nothing in that path may need escaping; dots and slashes
  // do not.
  ASSERT_FALSE(path.starts_with("/")) << path;
  ValidatorResult result = run_validator({"--format=sarif", path});
  Json json(result.out);
  EXPECT_EQ(
      text_at(json.root(), "runs/0/results/0/locations/0/physicalLocation/artifactLocation/uri"),
      path);
}

TEST(Sarif, APathThatCannotBeCheckedIsRecordedInTheRun) {
  TempDir dir;
  write_file(dir / "bad.xml", "<Declarations/>");
  // The missing path comes first, so the one result at the end shows that the run went on to the
  // next path after the failure.
  ValidatorResult result = run_validator({"--format=sarif", dir / "missing", dir / "bad.xml"});
  EXPECT_EQ(result.status, 2);
  Json json(result.out);
  JsonNode *invocation = at(json.root(), "runs/0/invocations/0");
  EXPECT_FALSE(json_node_get_boolean(at(invocation, "executionSuccessful")));
  EXPECT_EQ(text_at(invocation, "toolExecutionNotifications/0/level"), "error");
  EXPECT_EQ(text_at(invocation, "toolExecutionNotifications/0/message/text"),
            dir / "missing" + ": No such file or directory");
  EXPECT_EQ(length_at(json.root(), "runs/0/results"), 1u);
}

// Runs a program of this machine, never behind $TOOL_WRAPPER (the checkers
// are the host's, whatever the validator's architecture), killed after two
// minutes. Standard output and error come back together in |out|.
ProgramResult run_host(const std::string &program, const std::vector<std::string> &args,
                       gchar **env = nullptr) {
  // The program gets a termination signal after 120 seconds and is killed 5 seconds later if it is
  // still there. A run cut short so does not end with status 0, so callers see it as a failure.
  std::vector<std::string> argv = {"timeout", "-k", "5", "120", program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<gchar *> c_args = c_argv(argv);
  ProgramResult result;
  g_autofree gchar *out = nullptr;
  g_autofree gchar *err = nullptr;
  gint wait_status = 0;
  g_autoptr(GError) error = nullptr;
  // Looks up "timeout" on PATH; a null |env| hands on this process's environment.
  if (!g_spawn_sync(nullptr, c_args.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                    &wait_status, &error)) {
    result.err = error->message;
    return result;
  }
  // Only a normal exit sets the status. After a failed start or an end by signal it keeps the
  // value ProgramResult starts with. Standard output goes to |out| and standard error to |err|,
  // each on its own.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  result.out = out != nullptr ? out : "";
  result.err = err != nullptr ? err : "";
  return result;
}

bool python_has_jsonschema() {
  if (kPython.empty()) return false;
  // An import that fails ends Python with a nonzero status, so the status alone answers the
  // question.
  ProgramResult probe = run_host(kPython, {"-c", "import jsonschema"});
  return probe.status == 0;
}

TEST(Sarif, PassesTheOfficialSchema) {
  if (!python_has_jsonschema()) {
    GTEST_SKIP() << "no python3 with the jsonschema module (Debian's python3-jsonschema): "
                    "scripts/install-deps installs it";
  }
  if (!g_file_test(kSchema.c_str(), G_FILE_TEST_IS_REGULAR)) {
    GTEST_SKIP() << "no SARIF 2.1.0 schema at " << kSchema
                 << " (npm's @microsoft/jest-sarif): scripts/install-deps installs it";
  }
  TempDir dir;
  for (const Output &output : checked_outputs(dir)) {
    ProgramResult check =
        run_host(kPython, {kSource + "/tests/support/json_schema_check.py", kSchema, output.path});
    EXPECT_EQ(check.status, 0) << output.name << ":\n" << check.out << check.err;
    // A passing file must also leave standard output empty, so anything the script reports there
    // fails the test even with status 0.
    EXPECT_EQ(check.out, "") << output.name;
  }
  // The check does fail on what the schema refuses.
  write_file(dir / "broken.sarif", "{\"version\": \"2.1.0\", \"runs\": [{\"tool\": {}}]}");
  ProgramResult broken = run_host(
      kPython, {kSource + "/tests/support/json_schema_check.py", kSchema, dir / "broken.sarif"});
  // An uncaught Python exception also ends with 1, so the message looked for next is what shows
  // that the schema refused the file.
  EXPECT_EQ(broken.status, 1) << broken.out << broken.err;
  EXPECT_NE(broken.out.find("'driver' is a required property"), std::string::npos) << broken.out;
}

// The multitool needs no .NET beside it: the npm package ships one inside the
// program. It runs without ICU's data.
gchar **multitool_environment() {
  // This is a copy, so the test's own environment stays as it is. Each call below takes the array
  // over and may move it, hence the reassignment. The caller owns the result and frees it with
  // g_strfreev().
  gchar **env = g_get_environ();
  env = g_environ_setenv(env, "DOTNET_SYSTEM_GLOBALIZATION_INVARIANT", "1", TRUE);
  env = g_environ_setenv(env, "DOTNET_CLI_TELEMETRY_OPTOUT", "1", TRUE);
  env = g_environ_setenv(env, "DOTNET_NOLOGO", "1", TRUE);
  return env;
}

// The multitool's findings on |output|: "LEVEL RULE: message" for each at
// level error, and the count of all.
std::vector<std::string> multitool_errors(const TempDir &dir, const Output &output, gchar **env,
                                          guint *all) {
  // The report is SARIF itself, so the same lookups read it. Its name differs from that of the
  // checked file, which lies in the same directory.
  const std::string report = dir / (output.name + ".multitool.sarif");
  ProgramResult run = run_host(kMultitool,
                               {"validate", output.path, "-o", report, "--rule-kind", "Sarif;Gh",
                                "--log", "ForceOverwrite", "--threads", "2"},
                               env);
  // Findings must not change the exit status: the hand-written broken file, which has to give
  // some, passes through this same check.
  EXPECT_EQ(run.status, 0) << output.name << "\n" << run.out << run.err;
  std::cout << "multitool on " << output.name << ":\n" << run.out;
  std::vector<std::string> errors;
  Json json(read_file(report));
  JsonNode *run_node = at(json.root(), "runs/0");
  *all = length_at(run_node, "results");
  for (guint i = 0; i < *all; ++i) {
    JsonNode *result = at(run_node, "results/" + std::to_string(i));
    // A result without a level is a warning.
    JsonNode *level = at(result, "level");
    if (level == nullptr || std::string(json_node_get_string(level)) != "error") continue;
    // The multitool words its findings by message id and arguments.
    std::string finding = text_at(result, "ruleId");
    JsonNode *arguments = at(result, "message/arguments");
    // Appends the arguments in order, so a rule "R" with the arguments "a" and "b" reads "R a b".
    // The null test comes first because length_at() records a failure for an absent array.
    for (guint a = 0; arguments != nullptr && a < length_at(result, "message/arguments"); ++a)
      finding += " " + text_at(arguments, std::to_string(a));
    errors.push_back(finding);
  }
  JsonNode *notifications = at(run_node, "invocations/0/toolExecutionNotifications");
  if (notifications != nullptr) {
    JsonArray *array = json_node_get_array(notifications);
    for (guint i = 0; i < json_array_get_length(array); ++i) {
      JsonNode *notification = json_array_get_element(array, i);
      JsonNode *level = at(notification, "level");
      // Unlike a result, a notification without a level is counted among the errors.
      if (level == nullptr || std::string(json_node_get_string(level)) == "error")
        errors.push_back("notification: " + text_at(notification, "message/text"));
    }
  }
  EXPECT_TRUE(json_node_get_boolean(at(run_node, "invocations/0/executionSuccessful")))
      << output.name;
  return errors;
}

TEST(Sarif, PassesTheMultitool) {
  g_auto(GStrv) env = multitool_environment();
  // Being executable is not enough, as a program for another architecture is too, so it is also
  // asked for its version. When the file is not there, the skip below relies on a fresh
  // ProgramResult having a nonzero status.
  ProgramResult version = g_file_test(kMultitool.c_str(), G_FILE_TEST_IS_EXECUTABLE)
                              ? run_host(kMultitool, {"--version"}, env)
                              : ProgramResult{};
  if (version.status != 0) {
    GTEST_SKIP() << "no SARIF multitool that runs here at " << kMultitool
                 << " (npm's @microsoft/sarif-multitool, for x86-64 Linux): "
                    "scripts/install-deps installs it";
  }
  std::cout << "multitool: " << version.out << version.err;
  // Puts the version into the test report, so that a change in findings can be matched with a
  // change of the tool.
  RecordProperty("multitool", version.out + version.err);
  TempDir dir;
  for (const Output &output : checked_outputs(dir)) {
    guint all = 0;
    const std::vector<std::string> errors = multitool_errors(dir, output, env, &all);
    std::string shown;
    for (const std::string &e : errors) shown += e + "\n";
    EXPECT_TRUE(errors.empty()) << output.name << ":\n" << shown;
  }
  // The multitool does report what code scanning cannot take: a result
  // without a location.
  Output broken{"broken", dir / "broken.sarif",
                "{\"version\": \"2.1.0\", \"runs\": [{\"tool\": {\"driver\": {\"name\": \"x\", "
                "\"version\": \"1\"}}, \"results\": [{\"ruleId\": \"r\", \"message\": "
                "{\"text\": \"m.\"}}]}]}"};
  write_file(broken.path, broken.text);
  guint all = 0;
  // Guards the loop above: if the report were read wrongly and no errors were ever found, each
  // output would pass, but this line would fail.
  EXPECT_FALSE(multitool_errors(dir, broken, env, &all).empty());
}

}  // namespace
