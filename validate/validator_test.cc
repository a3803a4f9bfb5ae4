// The validator binary end to end: diagnostics of the fixture files with their
// positions, codes and messages, in text and JSON; directories read as add
// mode reads them; the command line and its statuses.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/unique_fd.h"
#include "tests/support/files.h"
#include "tests/support/validator_run.h"

namespace {

// The warning for the entry at |path| that add mode skips, being |kind|.
// The skipped-entry warning for |path|, for which add mode skips it.
std::string skipped_line(const std::string &path, const std::string &why) {
  // Position 1:1 stands for the entry as a whole, since nothing in it was read. The line ends with
  // its line feed, so expected outputs are built by joining such lines.
  return path + ":1:1: warning: add mode skips this entry: " + why + "\n";
}

// Comes from the build. Output shows paths as they were given, so this prefix stands in expected
// text lines, while parse_json() cuts it off.
const std::string kFixtures = FIXTURES_DIR;

// One expected diagnostic, used for both formats: text_line() turns it into a line of text, which
// leaves out the code, and parse_json() makes the same type from JSON output.
struct Expected {
  std::string file;  // below kFixtures
  // Both count from 1, as in the output.
  unsigned line, column;
  std::string severity, code, message;
  // Compares member by member. It lets EXPECT_EQ compare whole vectors, so a missing, extra or
  // misplaced diagnostic fails as much as a wrong one.
  bool operator==(const Expected &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show an Expected in a failure,
// in place of a dump of its bytes. It has to stay in the namespace of Expected to be found.
void PrintTo(const Expected &e, std::ostream *out) {
  *out << e.file << ":" << e.line << ":" << e.column << " " << e.severity << " " << e.code << " "
       << e.message;
}

// Every diagnostic of every fixture, in output order.
const std::vector<Expected> kDiagnostics = {
    {"invalid/empty.xml", 1, 1, "error", "load-failed", "no element found"},
    {"invalid/entity-declaration.xml", 1, 24, "error", "load-failed",
     "entity declarations are not accepted"},
    {"invalid/first-problem-only.xml", 2, 9, "error", "tag-without-body",
     "\"tag\" element has no body"},
    {"invalid/first-problem-only.xml", 3, 3, "error", "wrong-child", "Expected Item, found Wrong"},
    {"invalid/key-blank-body.xml", 2, 9, "error", "key-without-body",
     "\"key\" element has no body"},
    {"invalid/key-unknown-attribute.xml", 2, 9, "error", "key-attribute",
     "Expected attribute \"NameSpace\" or \"NiceName\", found Unit"},
    {"invalid/key-without-body.xml", 2, 9, "error", "key-without-body",
     "\"key\" element has no body"},
    {"invalid/prefixed-root.xml", 1, 1, "error", "wrong-root",
     "Expected Declaration, found Declaration"},
    {"invalid/qualified-item.xml", 2, 3, "error", "wrong-child", "Expected Item, found Item"},
    {"invalid/qualified-root.xml", 1, 1, "error", "wrong-root",
     "Expected Declaration, found Declaration"},
    {"invalid/tag-with-attribute.xml", 2, 21, "error", "tag-attribute",
     "Unexpected attribute: Kind"},
    {"invalid/tag-without-body.xml", 2, 21, "error", "tag-without-body",
     "\"tag\" element has no body"},
    {"invalid/third-item-fails.xml", 4, 21, "error", "unexpected-element",
     "Unexpected element: Float"},
    {"invalid/truncated.xml", 1, 32, "error", "load-failed", "no element found"},
    {"invalid/unexpected-element.xml", 2, 21, "error", "unexpected-element",
     "Unexpected element: Unit"},
    // At the unit itself: UTF-16 with a byte order mark, line 2, in a comment.
    {"invalid/unpaired-surrogate.xml", 2, 6, "error", "load-failed",
     "UTF-16 surrogate without its partner"},
    {"invalid/value-first-attribute.xml", 2, 21, "error", "value-attribute",
     "Expected attribute \"NiceName\", found Extra"},
    {"invalid/wrong-child.xml", 2, 3, "error", "wrong-child", "Expected Item, found Items"},
    {"invalid/wrong-root.xml", 1, 1, "error", "wrong-root",
     "Expected Declaration, found Declarations"},
    {"validate/byte-order-mark.xml", 1, 1, "warning", "encoding-mismatch",
     "the file starts with a UTF-8 byte order mark, but its declaration names \"ISO-8859-1\": "
     "which of the two is followed is the XML node library's choice, and text that is not ASCII "
     "may be read garbled"},
    // Columns count characters: a tab, two- three- and four-byte characters
    // each take one.
    {"validate/columns.xml", 2, 41, "warning", "number-not-whole",
     "Integer \"1x\" is not wholly a number: it reads as 1"},
    {"validate/columns.xml", 3, 12, "error", "unexpected-element", "Unexpected element: Oops"},
    // Subnormal numbers read as themselves; 0 for a text that is not zero,
    // and infinity, are another kind of number.
    {"validate/doubles.xml", 4, 21, "warning", "double-out-of-range",
     "Double \"1e-400\" is out of the range of a double: it reads as 0"},
    {"validate/doubles.xml", 6, 21, "warning", "double-out-of-range",
     "Double \"0x1p1024\" is out of the range of a double: it reads as inf"},
    {"validate/ignored.xml", 2, 1, "warning", "ignored-attribute",
     "attribute version on Declaration is ignored"},
    {"validate/ignored.xml", 2, 1, "warning", "ignored-text",
     "text inside Declaration is ignored: \"lamp\""},
    {"validate/ignored.xml", 5, 3, "warning", "ignored-attribute",
     "attribute id on Item is ignored"},
    {"validate/ignored.xml", 6, 30, "warning", "ignored-child",
     "element Unit inside Key is ignored"},
    {"validate/ignored.xml", 7, 5, "warning", "ignored-attribute",
     "attribute Unit on Integer is ignored: only the first attribute, NiceName, is read"},
    {"validate/ignored.xml", 7, 42, "warning", "ignored-child",
     "element Max inside Integer is ignored"},
    {"validate/ignored.xml", 8, 14, "warning", "ignored-child",
     "element Kind inside Tag is ignored"},
    {"validate/ignored.xml", 10, 3, "warning", "ignored-text",
     "text inside Item is ignored: \"state\""},
    {"validate/ignored.xml", 12, 5, "warning", "namespaced-element",
     "element Key is in the namespace \"urn:example:other\": it is read as Key all the same"},
    {"validate/ignored.xml", 13, 5, "warning", "namespaced-element",
     "element Boolean is in the namespace \"urn:example:x\": it is read as Boolean all the same"},
    {"validate/items.xml", 2, 3, "warning", "item-without-key",
     "Item has no Key: add mode passes its key without a name, and the event system decides "
     "what becomes of the declaration"},
    {"validate/items.xml", 7, 5, "warning", "key-replaced",
     "second Key in this Item: its name \"second\" replaces \"first\" (line 6)"},
    {"validate/items.xml", 9, 5, "warning", "value-replaced",
     "second value element in this Item: Boolean replaces the type and value of the Integer at "
     "line 8"},
    {"validate/items.xml", 12, 5, "warning", "duplicate-tag",
     "tag \"data\" is given again in this Item (first at line 10): add mode passes it each time "
     "it is given, and the event system decides what the key keeps"},
    {"validate/items.xml", 15, 5, "warning", "duplicate-key",
     "key \"second\" is declared again (first at line 7): add mode passes this Item for the same "
     "key too, and the event system decides what the key keeps"},
    // Past the first few tags of an Item, repeats are still found.
    {"validate/many-tags.xml", 24, 5, "warning", "duplicate-tag",
     "tag \"t3\" is given again in this Item (first at line 7): add mode passes it each time it "
     "is given, and the event system decides what the key keeps"},
    {"validate/many-tags.xml", 25, 5, "warning", "duplicate-tag",
     "tag \"t19\" is given again in this Item (first at line 23): add mode passes it each time "
     "it is given, and the event system decides what the key keeps"},
    {"validate/mismatched.xml", 4, 5, "error", "load-failed", "mismatched tag"},
    {"validate/no-item.xml", 1, 1, "warning", "no-item",
     "Declaration has no Item: add mode passes a declaration without keys, and the event "
     "system decides whether it takes it"},
    {"validate/numbers.xml", 2, 21, "warning", "number-not-whole",
     "Integer \"12abc\" is not wholly a number: it reads as 12"},
    {"validate/numbers.xml", 3, 21, "warning", "number-out-of-range",
     "Integer \"4294967297\" does not fit in 32 bits: it reads as 1"},
    {"validate/numbers.xml", 4, 21, "warning", "number-octal",
     "Integer \"010\" starts with 0, so it is octal: it reads as 8"},
    {"validate/numbers.xml", 7, 21, "warning", "boolean-not-0-or-1",
     "Boolean \"true\" is not 0 or 1: it reads as 0 (false)"},
    {"validate/numbers.xml", 9, 21, "warning", "double-not-whole",
     "Double \"1,5\" is not wholly a number in C's notation: it reads as 1"},
    {"validate/numbers.xml", 10, 21, "warning", "double-out-of-range",
     "Double \"1e999\" is out of the range of a double: it reads as inf"},
    {"validate/numbers.xml", 12, 21, "warning", "number-out-of-range",
     "Integer \"99999999999999999999\" does not fit in 32 bits: it reads as -1"},
    {"validate/numbers.xml", 13, 21, "warning", "boolean-not-0-or-1",
     "Boolean \"2\" is not 0 or 1: it reads as 2 (neither 0 nor 1)"},
    {"validate/numbers.xml", 14, 21, "warning", "number-not-whole",
     "Integer \"09\" is not wholly a number: it reads as 0"},
    {"validate/numbers.xml", 16, 21, "warning", "number-out-of-range",
     "Integer \"2147483648\" does not fit in 32 bits: it reads as -2147483648"},
    {"validate/numbers.xml", 19, 21, "warning", "number-not-whole",
     "Integer \"0x\" is not wholly a number: it reads as 0"},
    // White space written as a reference or in CDATA at the edges of a text;
    // not inside it, not literal, not in a number.
    {"validate/protected-space.xml", 3, 5, "warning", "protected-space-trimmed",
     "white space at the start or end of Key is written as a character reference or in CDATA, but "
     "the XML node library may trim it: it then reads as \"lamp\""},
    {"validate/protected-space.xml", 4, 5, "warning", "protected-space-trimmed",
     "white space at the start or end of String is written as a character reference or in CDATA, "
     "but the XML node library may trim it: it then reads as \"on\""},
    {"validate/protected-space.xml", 5, 5, "warning", "protected-space-trimmed",
     "white space at the start or end of Tag is written as a character reference or in CDATA, but "
     "the XML node library may trim it: it then reads as \"data\""},
    {"validate/protected-space.xml", 15, 5, "error", "tag-without-body",
     "\"tag\" element has no body"},
    // The schema instance namespace is known by its URI, not by "xsi".
    {"validate/schema-instance.xml", 1, 1, "warning", "ignored-attribute",
     "attribute xsi:noNamespaceSchemaLocation on Declaration is ignored (its prefix is bound to "
     "\"urn:example:not-the-schema-instance\", not to the XML Schema instance namespace)"},
    // After an error the reader goes on with the next Item; warnings of the
    // Items without error stay.
    {"validate/several-errors.xml", 2, 21, "warning", "boolean-not-0-or-1",
     "Boolean \"yes\" is not 0 or 1: it reads as 0 (false)"},
    {"validate/several-errors.xml", 3, 9, "error", "key-attribute",
     "Expected attribute \"NameSpace\" or \"NiceName\", found Unit"},
    {"validate/several-errors.xml", 4, 3, "error", "wrong-child", "Expected Item, found Items"},
    {"validate/several-errors.xml", 5, 21, "warning", "number-not-whole",
     "Integer \"08\" is not wholly a number: it reads as 0"},
    {"validate/several-errors.xml", 6, 9, "error", "tag-attribute", "Unexpected attribute: kind"},
    {"validate/several-errors.xml", 7, 21, "error", "tag-without-body",
     "\"tag\" element has no body"},
    {"validate/several-errors.xml", 8, 21, "error", "value-attribute",
     "Expected attribute \"NiceName\", found Extra"},
    // Suppressions: before the root for the whole file (the duplicate tags),
    // before an element for it and inside it (the octal 0755, the Item of
    // line 13); never for errors; each that silences nothing is a warning.
    // The earlier element is named by the line it starts at, however many
    // lines it spans.
    {"validate/spanning.xml", 7, 5, "warning", "key-replaced",
     "second Key in this Item: its name \"first\" replaces \"k\" (line 3)"},
    {"validate/spanning.xml", 13, 5, "warning", "value-replaced",
     "second value element in this Item: Boolean replaces the type and value of the Integer at "
     "line 10"},
    {"validate/spanning.xml", 17, 5, "warning", "duplicate-tag",
     "tag \"data\" is given again in this Item (first at line 14): add mode passes it each time "
     "it is given, and the event system decides what the key keeps"},
    {"validate/spanning.xml", 20, 5, "warning", "duplicate-key",
     "key \"first\" is declared again (first at line 7): add mode passes this Item for the same "
     "key too, and the event system decides what the key keeps"},
    {"validate/suppressions.xml", 3, 1, "warning", "ignored-text",
     "text inside Declaration is ignored: \"stray\""},
    {"validate/suppressions.xml", 12, 73, "warning", "unused-suppression",
     "the suppression of number-octal silences nothing: no such warning is left where it "
     "stands; remove it from the comment"},
    {"validate/suppressions.xml", 20, 5, "warning", "number-octal",
     "Integer \"010\" starts with 0, so it is octal: it reads as 8"},
    {"validate/suppressions.xml", 21, 5, "warning", "unused-suppression",
     "the suppression before no element silences nothing: put it directly before the element "
     "the warning is about"},
    {"validate/suppressions.xml", 23, 42, "warning", "unused-suppression",
     "the suppression of \"numbr-octal\" silences nothing: no code has that name "
     "(event-declaration-validate --help lists them)"},
    {"validate/suppressions.xml", 24, 3, "warning", "unused-suppression",
     "the suppression \"event-declaration-validate: disable number-octal\" silences nothing: it "
     "is not understood; write it as <!-- event-declaration-validate: ignore CODE[,CODE...] -->"},
    {"validate/suppressions.xml", 25, 3, "warning", "unused-suppression",
     "the suppression \"event-declaration-validate: ignore\" silences nothing: it is not "
     "understood; write it as <!-- event-declaration-validate: ignore CODE[,CODE...] -->"},
    {"validate/suppressions.xml", 29, 43, "warning", "unused-suppression",
     "the suppression of key-attribute silences nothing: it is an error, which add mode rejects "
     "and no comment silences"},
    {"validate/suppressions.xml", 31, 5, "error", "key-attribute",
     "Expected attribute \"NameSpace\" or \"NiceName\", found Unit"},
    {"validate/suppressions.xml", 33, 3, "warning", "unused-suppression",
     "the suppression before no element silences nothing: put it directly before the element "
     "the warning is about"},
    {"validate/suppressions.xml", 35, 21, "warning", "number-octal",
     "Integer \"010\" starts with 0, so it is octal: it reads as 8"},
};

// The fixture files, sorted, as the validator's PATHs.
std::vector<std::string> fixture_paths() {
  // The folder "valid" is listed as well, although kDiagnostics names no file in it: those files
  // take part in the same runs and must add nothing to the output.
  std::vector<std::string> files;
  for (const char *folder : {"invalid", "validate", "valid"}) {
    // A folder that cannot be opened gives a null pointer, which the loop condition below treats
    // as an empty folder. The runs over all fixtures would then miss its diagnostics and fail.
    g_autoptr(GDir) dir = g_dir_open((kFixtures + "/" + folder).c_str(), 0, nullptr);
    while (const gchar *name = dir != nullptr ? g_dir_read_name(dir) : nullptr) {
      // The name belongs to the GDir and may be overwritten by the next read, so it is copied into
      // a string here. Other files in the folders are passed over.
      if (g_str_has_suffix(name, ".xml")) files.push_back(std::string(folder) + "/" + name);
    }
  }
  // The file system lists names in an order of its own, but the validator reports files in the
  // order given. Sorted by bytes, "invalid/" comes first, then "valid/", then "validate/", because
  // '/' sorts before 'a'. The entries of a new fixture belong in kDiagnostics at the place this
  // order gives the file.
  std::sort(files.begin(), files.end());
  for (std::string &file : files) file.insert(0, kFixtures + "/");
  return files;
}

// The first entry of kDiagnostics becomes kFixtures + "/invalid/empty.xml:1:1: error: no element
// found" and a line feed. The code is not part of it; the JSON test compares the codes.
std::string text_line(const Expected &e) {
  return kFixtures + "/" + e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) +
         ": " + e.severity + ": " + e.message + "\n";
}

// One run over all fixtures, compared as one string: an unexpected line, a missing one or another
// order fails. The status is 1 because some of the fixtures have errors. Files given one by one
// also get the name checks of their folder, so a fixture whose name draws a warning would show
// here.
TEST(Validator, TextOutputNamesEveryDiagnosticWithItsPosition) {
  ValidatorResult result = run_validator(fixture_paths());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  std::string expected;
  for (const Expected &e : kDiagnostics) expected += text_line(e);
  EXPECT_EQ(result.out, expected);
}

// The object keeps the string it returns; the conversion to std::string makes a copy that outlives
// the parser.
std::string member(JsonObject *object, const char *name) {
  return json_object_get_string_member(object, name);
}

// The diagnostics of a JSON output; fails the test on anything malformed.
std::vector<Expected> parse_json(const std::string &text, const std::string &prefix) {
  // Collects what could be read. A failure is recorded with ADD_FAILURE and the list returned as
  // it is, because the ASSERT macros need a function that returns void.
  std::vector<Expected> found;
  g_autoptr(JsonParser) parser = json_parser_new();
  g_autoptr(GError) error = nullptr;
  // A length of -1 tells the parser that the text ends at its NUL.
  if (!json_parser_load_from_data(parser, text.c_str(), -1, &error)) {
    ADD_FAILURE() << error->message << "\n" << text;
    return found;
  }
  JsonNode *root = json_parser_get_root(parser);
  if (!JSON_NODE_HOLDS_ARRAY(root)) {
    ADD_FAILURE() << "not an array: " << text;
    return found;
  }
  // The array and its objects belong to the parser, so what is kept from them has to be copied
  // before the parser goes at the end of this function.
  JsonArray *array = json_node_get_array(root);
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    JsonObject *o = json_array_get_object_element(array, i);
    // The six are file, line, column, severity, code and message. A member added to the output
    // fails here, even if those six are right.
    EXPECT_EQ(json_object_get_size(o), 6u);
    std::string file = member(o, "file");
    // With the start position 0, rfind() tries just the beginning, so this asks whether the name
    // starts with the prefix. A name from elsewhere stays whole and then differs from the expected
    // one.
    if (file.rfind(prefix, 0) == 0) file.erase(0, prefix.size());
    found.push_back({file, static_cast<unsigned>(json_object_get_int_member(o, "line")),
                     static_cast<unsigned>(json_object_get_int_member(o, "column")),
                     member(o, "severity"), member(o, "code"), member(o, "message")});
  }
  return found;
}

// Compares with the same table as the text test, so the two formats cannot drift apart in content
// or order. This is also where the code of each fixture diagnostic is checked.
TEST(Validator, JsonOutputCarriesTheSameDiagnosticsWithTheirCodes) {
  std::vector<std::string> args = fixture_paths();
  args.insert(args.begin(), "--format=json");
  ValidatorResult result = run_validator(args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(parse_json(result.out, kFixtures + "/"), kDiagnostics);
}

// A clean file prints nothing as text, but JSON output must still be a complete document, hence
// "[]" and a line feed. The text run uses --strict so that a stray warning would change its status
// too.
TEST(Validator, CleanFilesGiveNothingOrAnEmptyArray) {
  const std::string lamp = kFixtures + "/../../example/lights/lamp.xml";
  // The last PATH is a directory, so every entry the project's own example holds has to be clean,
  // its file names included.
  for (const std::string &path : {kFixtures + "/valid/door.xml", kFixtures + "/valid/temp.xml",
                                  lamp, kFixtures + "/../../example/lights"}) {
    ValidatorResult text = run_validator({"--strict", path});
    EXPECT_EQ(text.status, 0) << path;
    EXPECT_EQ(text.out, "") << path;
    ValidatorResult json = run_validator({"--format=json", path});
    EXPECT_EQ(json.status, 0) << path;
    EXPECT_EQ(json.out, "[]\n") << path;
  }
}

// The fixture has warnings and no error, so --strict alone decides between 0 and 1. The format has
// no part in it: the JSON run ends with the same status as the text run.
TEST(Validator, WarningsFailOnlyWithStrict) {
  const std::string path = kFixtures + "/validate/numbers.xml";
  EXPECT_EQ(run_validator({path}).status, 0);
  EXPECT_EQ(run_validator({"--strict", path}).status, 1);
  EXPECT_EQ(run_validator({"--strict", "--format=json", path}).status, 1);
  // An error stays an error either way.
  EXPECT_EQ(run_validator({kFixtures + "/invalid/wrong-root.xml"}).status, 1);
}

// The stable codes; a rename breaks the users' tools, so it must break this.
const char *const kCodes[] = {
    "load-failed",
    "wrong-root",
    "wrong-child",
    "key-attribute",
    "key-without-body",
    "value-attribute",
    "tag-attribute",
    "tag-without-body",
    "unexpected-element",
    "number-not-whole",
    "number-out-of-range",
    "number-octal",
    "boolean-not-0-or-1",
    "double-not-whole",
    "double-out-of-range",
    "item-without-key",
    "key-replaced",
    "value-replaced",
    "duplicate-key",
    "duplicate-tag",
    "namespaced-element",
    "ignored-attribute",
    "ignored-child",
    "ignored-text",
    "no-item",
    "duplicate-declaration",
    "empty-declaration-name",
    "name-without-xml",
    "name-after-xml",
    "skipped-entry",
    "encoding-mismatch",
    "protected-space-trimmed",
    "unused-suppression",
};

// Checks the list above against three sides: --explain knows each code, --help lists it, and no
// fixture shows a code outside the list.
TEST(Validator, ExplainsEveryCode) {
  ValidatorResult help = run_validator({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char *code : kCodes) {
    ValidatorResult result = run_validator({"--explain", code});
    EXPECT_EQ(result.status, 0) << code;
    EXPECT_EQ(result.err, "") << code;
    // The level is derived from the fixtures: a code counts as an error when kDiagnostics has it
    // with that severity. An error code without a fixture would be checked as loosely as a
    // warning.
    const bool error = std::find_if(kDiagnostics.begin(), kDiagnostics.end(), [&](const auto &e) {
                         return e.code == code && e.severity == "error";
                       }) != kDiagnostics.end();
    // For an error the whole first line is fixed, such as "wrong-root (error)". For the others
    // just "number-octal (" is asked for, and the level is left open.
    const std::string heading = std::string(code) + (error ? " (error)\n" : " (");
    EXPECT_EQ(result.out.rfind(heading, 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\nOn the device: "), std::string::npos) << code;
    EXPECT_NE(result.out.find("\nFix: "), std::string::npos) << code;
    // The two spaces in front and the " (" behind are the layout of the code list in the help.
    // They keep a code from being found in running text or as part of a longer name.
    EXPECT_NE(help.out.find(std::string("  ") + code + " ("), std::string::npos) << code;
  }
  // Every code the fixtures show is one of them.
  for (const Expected &e : kDiagnostics) {
    // This catches the opposite slip: a code that a fixture shows but the list lacks. A code in
    // the list without a fixture is no failure; skipped-entry, for one, arises from directory
    // entries.
    EXPECT_NE(std::find(std::begin(kCodes), std::end(kCodes), e.code), std::end(kCodes)) << e.code;
  }
}

TEST(Validator, CommandLineFaultsEndWithStatus2) {
  TempDir dir;
  // A file without any finding, so a status of 2 in the cases below comes from the command line
  // alone.
  write_file(dir / "ok.xml", "<Declaration><Item><Key>k</Key></Item></Declaration>");
  // Where the option parser words the message itself, as for a missing value or an unknown option,
  // just the option's name is expected, so the test does not hang on GLib's wording.
  const struct {
    std::vector<std::string> args;
    const char *message;  // part of the message on standard error
  } cases[] = {
      {{}, "no PATH given"},
      {{"--format=xml", dir / "ok.xml"}, "unknown format: xml (text, json or sarif)"},
      {{"--format"}, "--format"},
      {{"--no-such-option", dir / "ok.xml"}, "--no-such-option"},
      {{"--explain", "no-such-code"}, "unknown code: no-such-code"},
      {{"--explain", "wrong-root", dir / "ok.xml"}, "--explain takes no PATH"},
      {{"--lsp", dir / "ok.xml"}, "--lsp takes no PATH and no other option"},
      {{"--lsp", "--strict"}, "--lsp takes no PATH and no other option"},
      {{dir / "missing.xml"}, "missing.xml: No such file or directory"},
      {{dir / "ok.xml", dir / "missing", dir / "ok.xml"}, "missing: No such file or directory"},
  };
  // The last case puts the missing PATH between two good ones: a good file checked after it must
  // not bring the status back to 0.
  for (const auto &c : cases) {
    // The arguments joined by spaces, shown with a failure to tell which case it was.
    std::string shown;
    for (const std::string &arg : c.args) shown += arg + " ";
    ValidatorResult result = run_validator(c.args);
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << shown << "\n" << result.err;
  }
}

// Everything after the first "--" is a PATH, wherever the "--" stands; a
// later "--" is a PATH too.
TEST(Validator, DoubleDashEndsTheOptionsWhereverItStands) {
  TempDir dir;
  const std::string warned = dir / "warned.xml";
  // "<Declaration>" takes 13 columns, "<Item>" 6 and the whole Key 12, so Boolean starts at column
  // 32, the place in the line expected below.
  write_file(warned, "<Declaration><Item><Key>k</Key><Boolean>yes</Boolean></Item></Declaration>");
  const std::string line =
      warned + ":1:32: warning: Boolean \"yes\" is not 0 or 1: it reads as 0 (false)\n";
  // The position of "--strict" decides what it is. Before "--" it is the option and turns the
  // warning into status 1; after it, it is a PATH that does not exist, which gives status 2 while
  // the warning of the other file is still printed.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    const char *err;  // part of standard error, or "" for none
  } cases[] = {
      {{"--", warned}, 0, line, ""},
      {{warned, "--", "--strict"}, 2, line, "--strict: No such file or directory"},
      {{"--", "--strict", warned}, 2, line, "--strict: No such file or directory"},
      {{"--strict", warned, "--", warned}, 1, line + line, ""},
      {{warned, "--", "--"}, 2, line, "validate: --: No such file or directory"},
      {{"--", "--format=json", warned}, 2, line, "--format=json: No such file or directory"},
      // A value that is "--" is the option's, and the next "--" ends the options.
      {{"--explain", "--", "--", warned}, 2, "", "--explain takes no PATH"},
  };
  // In the case with line + line the same file is given on both sides of "--" and is checked each
  // time. In the last case the first "--" is the value of --explain, and the PATH after the second
  // is refused before any code is looked up.
  for (const auto &c : cases) {
    std::string shown;
    for (const std::string &arg : c.args) shown += arg + " ";
    ValidatorResult result = run_validator(c.args);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.out, c.out) << shown;
    // An empty expectation means that standard error must be empty, not that anything goes: a
    // search for "" would succeed in any text.
    if (*c.err == '\0') {
      EXPECT_EQ(result.err, "") << shown;
    } else {
      EXPECT_NE(result.err.find(c.err), std::string::npos) << shown << "\n" << result.err;
    }
    // "--" itself is never taken for a PATH.
    if (std::string(c.err).find("validate: --: ") == std::string::npos) {
      // The program's name ends in "validate", so "validate: --: " is how a fault for a PATH named
      // "--" would read. The case that does give "--" as a PATH expects that text and is left out
      // of this check.
      EXPECT_EQ(result.err.find("validate: --: "), std::string::npos) << shown << "\n"
                                                                      << result.err;
    }
  }
}

// Output that cannot be written is a fault, whatever was to be written.
TEST(Validator, OutputThatCannotBeWrittenEndsWithStatus2) {
  // Writes to /dev/full fail with "no space left on device", which makes a full disk repeatable
  // without filling one.
  TempDir dir;
  write_file(dir / "warned.xml",
             "<Declaration><Item><Key>k</Key><Boolean>yes</Boolean></Item></Declaration>");
  write_file(dir / "clean.xml", "<Declaration><Item><Key>k</Key></Item></Declaration>");
  // clean.xml is here in JSON and SARIF: even without a diagnostic these formats write a document,
  // so there is something that fails. As text the same file writes nothing, which the last check
  // of the test relies on.
  const std::vector<std::string> cases[] = {
      {"--help"},
      {"--version"},
      {"--explain", "wrong-root"},
      {dir / "warned.xml"},
      {"--format=json", dir / "warned.xml"},
      {"--format=json", dir / "clean.xml"},
      {"--format=sarif", dir / "clean.xml"},
      {"--format=sarif", dir / "warned.xml"},
  };
  // The status must be 2 even for warned.xml, whose warning would otherwise leave it at 0.
  for (const auto &args : cases) {
    ValidatorResult result = run_validator(args, "/dev/full");
    EXPECT_EQ(result.status, 2) << args[0];
    EXPECT_NE(result.err.find("cannot write the output"), std::string::npos) << args[0] << "\n"
                                                                             << result.err;
  }
  // Nothing to write is no fault.
  EXPECT_EQ(run_validator({dir / "clean.xml"}, "/dev/full").status, 0);
}

// A suppression is read code by code: each good code silences what it names,
// whatever else the comment holds, and each entry that cannot silence
// anything is reported once, at its own place in the comment.
TEST(Validator, SuppressionsAreReadCodeByCode) {
  // These two are the warnings the Item below always earns: an octal Integer and a repeated Tag. A
  // list that names both number-octal and duplicate-tag leaves the output empty apart from what
  // the list itself causes.
  const std::string octal = "Integer \"010\" starts with 0, so it is octal: it reads as 8";
  const std::string tag =
      "tag \"t\" is given again in this Item (first at line 3): add mode "
      "passes it each time it is given, and the event system decides what the "
      "key keeps";
  const std::string unknown =
      "the suppression of \"bogus\" silences nothing: no code has that name "
      "(event-declaration-validate --help lists them)";
  const std::string empty =
      "an empty entry of the suppression silences nothing: write the suppression as <!-- "
      "event-declaration-validate: ignore CODE[,CODE...] -->";
  const std::string error =
      "the suppression of key-attribute silences nothing: it is an error, "
      "which add mode rejects and no comment silences";
  // Without this rule a comment could hide the very warning that tells that it is useless; the
  // command line is the one way to turn it off.
  const std::string itself =
      "the suppression of unused-suppression silences nothing: a comment "
      "cannot silence it; use --severity unused-suppression=off";
  // no-item is a real code, but the Declaration has an Item, so the warning never arises and its
  // suppression has nothing to silence.
  const std::string unused =
      "the suppression of no-item silences nothing: no such warning is left "
      "where it stands; remove it from the comment";
  // The list stands after "<!-- event-declaration-validate: ignore " on line
  // 2, which ends at column 42; the Item follows on line 3.
  const struct {
    // Columns count from 43. "number-octal," is 13 characters long, so the second entry starts at
    // 43 + 13 = 56. With "number-octal,  ,duplicate-tag" the empty entry is reported at 58, past
    // its two spaces. In the Item, two spaces, "<Item>", Key and Tag take 32 columns, which puts
    // Integer at 33 and, 22 characters on, the second Tag at 55.
    const char *list;
    std::vector<std::string> lines;  // LINE:COLUMN: warning: MESSAGE, in order
  } cases[] = {
      {"number-octal,duplicate-tag", {}},
      {"number-octal, number-octal,duplicate-tag", {}},  // named twice: silenced once
      {"number-octal,bogus,duplicate-tag", {"2:56: warning: " + unknown}},
      {"bogus,number-octal,duplicate-tag", {"2:43: warning: " + unknown}},
      {"number-octal,duplicate-tag,", {"2:70: warning: " + empty}},
      {"number-octal,,duplicate-tag,,",
       {"2:56: warning: " + empty, "2:71: warning: " + empty, "2:72: warning: " + empty}},
      {"number-octal,  ,duplicate-tag", {"2:58: warning: " + empty}},
      {"key-attribute,number-octal,duplicate-tag", {"2:43: warning: " + error}},
      {"unused-suppression,number-octal,duplicate-tag", {"2:43: warning: " + itself}},
      {"number-octal,no-item,duplicate-tag", {"2:56: warning: " + unused}},
      {"number-octal", {"3:55: warning: " + tag}},
      {"bogus", {"2:43: warning: " + unknown, "3:33: warning: " + octal, "3:55: warning: " + tag}},
      // Codes on the comment's next line are placed there.
      {"number-octal,\n   bogus,duplicate-tag", {"3:4: warning: " + unknown}},
  };
  for (const auto &c : cases) {
    // A new directory for each case, so nothing of an earlier case can be read.
    TempDir dir;
    const std::string path = dir / "s.xml";
    write_file(path,
               std::string("<Declaration>\n  <!-- event-declaration-validate: ignore ") + c.list +
                   " -->\n" +
                   "  <Item><Key>k</Key><Tag>t</Tag><Integer>010</Integer><Tag>t</Tag></Item>\n"
                   "</Declaration>\n");
    ValidatorResult result = run_validator({path});
    // What the list holds, good or bad, produces nothing above a warning, so the status stays 0,
    // even when the list names an error code.
    EXPECT_EQ(result.status, 0) << result.err;
    std::string expected;
    const auto shift = std::count(c.list, c.list + strlen(c.list), '\n');
    // A copy, because the line number may be rewritten and the cases are const.
    for (std::string line : c.lines) {
      // The Item moves down with the lines of the comment.
      if (shift > 0 && line.rfind("3:", 0) == 0 && line.find("suppression") == std::string::npos)
        line.replace(0, 1, std::to_string(3 + shift));
      expected += path;
      expected += ":" + line + "\n";
    }
    EXPECT_EQ(result.out, expected) << c.list;
  }
}

// --severity raises a warning to an error or drops it, for the output and the
// status alike; errors stay errors.
TEST(Validator, SeverityControlsWarnings) {
  const std::string numbers = kFixtures + "/validate/numbers.xml";
  const std::string prefix = numbers + ":";
  // The fixture alone ends with 0, so the status 1 comes from the raised code. The output has to
  // say "error" too, not just the status.
  ValidatorResult raised = run_validator({"--severity", "number-octal=error", numbers});
  EXPECT_EQ(raised.status, 1) << raised.err;
  EXPECT_NE(raised.out.find(prefix + "4:21: error: Integer \"010\" starts with 0"),
            std::string::npos)
      << raised.out;
  // Raising one code leaves the level of the others as it was.
  EXPECT_NE(raised.out.find(prefix + "7:21: warning: Boolean"), std::string::npos) << raised.out;

  // Dropping every code the file shows leaves nothing, even under --strict.
  std::vector<std::string> args = {"--strict"};
  // These six are the codes kDiagnostics lists for numbers.xml. A new code in that fixture has to
  // be added here, or its warning fails the --strict run.
  for (const char *code : {"number-not-whole", "number-out-of-range", "number-octal",
                           "boolean-not-0-or-1", "double-not-whole", "double-out-of-range"}) {
    // Written as one argument with "=", while the runs around it give the value as an argument of
    // its own: both spellings are covered.
    args.push_back(std::string("--severity=") + code + "=off");
  }
  args.push_back(numbers);
  ValidatorResult dropped = run_validator(args);
  // A dropped warning does not count for --strict either.
  EXPECT_EQ(dropped.status, 0) << dropped.out << dropped.err;
  EXPECT_EQ(dropped.out, "");

  // The later setting of a code holds; JSON carries the severity as reported.
  ValidatorResult json = run_validator({"--format=json", "--severity", "number-octal=off",
                                        "--severity", "number-octal=error", numbers});
  // "off" comes first and "error" second. Were the first to hold, the code would be gone and the
  // status 0.
  EXPECT_EQ(json.status, 1);
  std::vector<Expected> found = parse_json(json.out, kFixtures + "/");
  // An ASSERT, since the checks below index into the list. The fixture has 11 diagnostics in
  // kDiagnostics, and none may be lost by the settings.
  ASSERT_EQ(found.size(), 11u) << json.out;
  EXPECT_EQ(found[2].code, "number-octal");
  EXPECT_EQ(found[2].severity, "error");
  EXPECT_EQ(found[3].severity, "warning");

  // Two kinds of fault: settings the validator refuses, such as another level for an error code,
  // and a value missing at the end of the command line, which the option parser refuses.
  const struct {
    std::vector<std::string> args;
    const char *message;
  } faults[] = {
      {{"--severity", "wrong-root=warning", numbers},
       "--severity wrong-root=warning: wrong-root is an error: add mode rejects such a file, so "
       "it cannot be set to warning"},
      {{"--severity", "load-failed=off", numbers}, "load-failed is an error"},
      {{"--severity", "no-such-code=off", numbers}, "unknown code: no-such-code"},
      {{"--severity", "number-octal=loud", numbers}, "unknown level for number-octal"},
      {{"--severity", "number-octal", numbers}, "expected CODE=error|warning|off"},
      {{numbers, "--severity"}, "--severity"},
  };
  for (const auto &c : faults) {
    ValidatorResult result = run_validator(c.args);
    EXPECT_EQ(result.status, 2) << c.message;
    // Settings are read before any PATH is checked, so a bad one leaves the output empty, although
    // numbers.xml has warnings to show.
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << "\n" << result.err;
  }
}

// Every repeated key of a file of many Items is found, with the line of its
// first declaration, however many keys stand between them.
TEST(Validator, RepeatedKeysAmongManyAreFound) {
  TempDir dir;
  const std::string path = dir / "many.xml";
  std::string text = "<Declaration>\n";
  std::string expected;
  constexpr int kKeys = 300;
  unsigned line = 2;
  // Takes line by reference: each call uses the line the loop has reached.
  const auto warning_at = [&](unsigned column) {
    return path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": warning: ";
  };
  // Both counters advance in the loop header, so they stay in step when an Item without a key
  // continues early.
  for (int i = 0; i < kKeys + 40; ++i, ++line) {
    // Keys 0 to 299, then ten of them, spread over the whole range, four
    // times each; and now and then an Item without a key.
    const int key = i < kKeys ? i : (i - kKeys) / 4 * 31;
    // True for i = 7, 57, 107 and so on up to 307. The keys that repeat are 0, 31, 62 up to 279,
    // and none of these numbers leaves 7 when divided by 50, so each repeated key does have a
    // first declaration. For i = 304, key is 4 / 4 * 31 = 31.
    if (i % 50 == 7) {
      text += "<Item><Tag>t</Tag></Item>\n";
      // The warning is about the Item, which starts its line at column 1. A missing key must not
      // count as a repeat of another missing key.
      expected += warning_at(1);
      expected +=
          "Item has no Key: add mode passes its key without a name, and the event system "
          "decides what becomes of the declaration\n";
      continue;
    }
    const std::string name = "key_" + std::to_string(key);
    text += "<Item><Key>" + name + "</Key></Item>\n";
    // From here on each key has been declared once before. The warning stands at the Key, column
    // 7, behind the six characters of "<Item>".
    if (i >= kKeys) {
      expected += warning_at(7);
      expected += "key \"" + name + "\" is declared again (first at line ";
      expected += std::to_string(2 + key);
      expected +=
          "): add mode passes this Item for the same key too, and the event system decides what "
          "the key keeps\n";
    }
  }
  text += "</Declaration>\n";
  write_file(path, text);
  ValidatorResult result = run_validator({path});
  // Repeats and missing keys are warnings, so the run still ends with 0.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

// The missing PATH comes first, and the error of the second file must still be printed. The status
// is 2 and not 1, because a PATH at fault outranks an error found.
TEST(Validator, MissingPathDoesNotHideTheOthers) {
  TempDir dir;
  write_file(dir / "bad.xml", "<Declarations/>");
  ValidatorResult result = run_validator({dir / "missing", dir / "bad.xml"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out,
            dir / "bad.xml" + ":1:1: error: Expected Declaration, found Declarations\n");
}

TEST(Validator, VersionAndHelp) {
  ValidatorResult version = run_validator({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version comes from the same build setting as the binary's, so a new version needs no
  // change here.
  EXPECT_EQ(version.out, std::string("event-declaration-validate ") + EDH_PROJECT_VERSION + "\n");
  ValidatorResult help = run_validator({"--help"});
  EXPECT_EQ(help.status, 0);
  // Parts of the text rather than the whole, so that its wording can change. The suppression form
  // is looked for in one piece, since users copy it from here.
  for (const char *part : {"--strict", "--format", "--severity", "--explain", "--lsp", "--version",
                           "PATH", "order the file system lists them", "--format=sarif",
                           "<!-- event-declaration-validate: ignore CODE[,CODE...] -->",
                           "Everything after \"--\" is a PATH"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

// A directory is read as add mode reads it: every regular file or link to
// one, whatever its name; listed in the file system's order.
class ValidatorDirectory : public ::testing::Test {
 protected:
  // dir_ is a member and so exists before this body runs, although it is declared last.
  ValidatorDirectory() { make_dir(app()); }
  // A directory below the temporary one, so that tests can put link targets and other directories
  // beside it without their being entries of it.
  std::string app() const { return dir_ / "app"; }
  void put(const std::string &name, const std::string &contents) const {
    write_file(app() + "/" + name, contents);
  }
  // The names in the order the file system gives them, without "." and "..". The validator reports
  // a directory in that order, so the tests build their expected output by walking this list
  // rather than by sorting.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    g_autoptr(GDir) dir = g_dir_open(app().c_str(), 0, nullptr);
    while (const gchar *name = g_dir_read_name(dir)) names.push_back(name);
    return names;
  }
  TempDir dir_;
};

// Gives no warning and no error, so whatever a test sees for a file with this text is about its
// name or its place.
const char kValid[] = "<Declaration><Item><Key>k</Key><Integer>1</Integer></Item></Declaration>\n";

TEST_F(ValidatorDirectory, ChecksRegularFilesAndLinksWhateverTheirNames) {
  put("a.xml", "<Declarations/>");
  // Key starts at column 20, after "<Declaration>" and "<Item>". The name has no ".xml", yet the
  // expected output holds just the error: a rejected file gets no warning about its name.
  put("b", "<Declaration><Item><Key/></Item></Declaration>");
  make_dir(app() + "/sub");
  write_file(app() + "/sub/c.xml", "<Declarations/>");  // not read: directories are skipped
  // A link back to the directory itself: following it would never come to an end. It is skipped
  // like any other directory.
  ASSERT_EQ(symlink(app().c_str(), (app() + "/dirlink").c_str()), 0);
  write_file(dir_ / "outside.xml", "<Declaration><Itme/></Declaration>");
  // A link to a regular file is read, even when the file lies outside the directory, and its
  // diagnostics carry the path of the link, not that of the target.
  ASSERT_EQ(symlink((dir_ / "outside.xml").c_str(), (app() + "/linked.xml").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), (app() + "/dangling.xml").c_str()), 0);
  // Opening a FIFO for reading waits until something opens it for writing. The entry must be told
  // by its kind and skipped, or the validator would hang.
  ASSERT_EQ(mkfifo((app() + "/fifo.xml").c_str(), 0600), 0);

  // The slash at the end must not show up twice in the reported paths, so both spellings share one
  // expected output.
  for (const std::string &given : {app(), app() + "/"}) {
    ValidatorResult result = run_validator({given});
    EXPECT_EQ(result.status, 1);
    std::string expected;
    // Each entry made above adds exactly one line, in the place the listing gives it.
    for (const std::string &entry : listing()) {
      const std::string path = app() + "/" + entry;
      if (entry == "sub" || entry == "dirlink") expected += skipped_line(path, "it is a directory");
      if (entry == "dangling.xml") expected += skipped_line(path, "it is a link to nothing");
      if (entry == "fifo.xml") expected += skipped_line(path, "it is not a regular file");
      if (entry == "a.xml")
        expected += path + ":1:1: error: Expected Declaration, found Declarations\n";
      if (entry == "b") expected += path + ":1:20: error: \"key\" element has no body\n";
      if (entry == "linked.xml") expected += path + ":1:14: error: Expected Item, found Itme\n";
    }
    EXPECT_EQ(result.out, expected) << given;
  }
}

TEST_F(ValidatorDirectory, NamesThatRegisterOtherwiseThanMeant) {
  put("lamp.xml", kValid);
  put("lamp.xml~", kValid);
  put(".xml", kValid);
  put("notes", kValid);
  put("power.xml.bak", kValid);
  put("README", "not a declaration");  // an error, not a name warning
  ValidatorResult result = run_validator({"--format=json", app()});
  EXPECT_EQ(result.status, 1);
  std::vector<Expected> expected;
  // Whether lamp.xml or lamp.xml~ was listed already. Which comes first depends on the file
  // system, so the test works out which of the two has to carry the duplicate warning.
  bool lamp_seen = false;
  for (const std::string &entry : listing()) {
    // parse_json() takes the temporary directory off the front, which leaves "app/" and the name.
    const std::string prefix = "app/" + entry;
    if (entry == "lamp.xml" || entry == "lamp.xml~") {
      if (entry == "lamp.xml~") {
        expected.push_back({prefix, 1, 1, "warning", "name-after-xml",
                            "the declaration name ends at the first \".xml\": it is registered as "
                            "\"lamp\", and \"~\" is dropped"});
      }
      // Only the later of the two is warned about, and it names the earlier. For lamp.xml~ this
      // comes after the warning about its own name.
      if (lamp_seen) {
        const std::string other = entry == "lamp.xml" ? "lamp.xml~" : "lamp.xml";
        expected.push_back({prefix, 1, 1, "warning", "duplicate-declaration",
                            "declares \"lamp\" like \"" + other +
                                "\": add mode passes both under one name, this one later, and "
                                "the event system decides which it keeps"});
      }
      lamp_seen = true;
    }
    if (entry == ".xml") {
      expected.push_back({prefix, 1, 1, "warning", "empty-declaration-name",
                          "the file name starts with \".xml\", so the declaration name is empty: "
                          "add mode passes the empty name, and the event system decides whether "
                          "it takes it"});
    }
    if (entry == "notes") {
      expected.push_back({prefix, 1, 1, "warning", "name-without-xml",
                          "the file name has no \".xml\": the declaration is registered under the "
                          "whole name \"notes\""});
    }
    if (entry == "power.xml.bak") {
      expected.push_back({prefix, 1, 1, "warning", "name-after-xml",
                          "the declaration name ends at the first \".xml\": it is registered as "
                          "\"power\", and \".bak\" is dropped"});
    }
    if (entry == "README") {
      // This name has no ".xml" either, but the file does not load, so the error stands alone.
      expected.push_back({prefix, 1, 1, "error", "load-failed", "syntax error"});
    }
  }
  EXPECT_EQ(parse_json(result.out, dir_.path() + "/"), expected);
}

// Files given one by one, as a shell's events/*.xml gives them, get the checks
// of a directory's entries: per directory they are in.
TEST_F(ValidatorDirectory, FilesGivenOneByOneGetTheNameChecksOfTheirDirectory) {
  // The same names as in the directory test, given as single files this time. Here the order of
  // the command line is fixed, so the expected list can be written down directly.
  put("lamp.xml", kValid);
  put("lamp.xml~", kValid);
  put(".xml", kValid);
  put("notes", kValid);
  make_dir(dir_ / "other");
  write_file(dir_ / "other/lamp.xml", kValid);
  std::vector<std::string> args = {"--format=json"};
  for (const char *name : {".xml", "lamp.xml", "lamp.xml~", "notes"})
    args.push_back(app() + "/" + name);
  // The same file again, one of another directory, and a directory of its
  // own: no declaration is named twice in any of them.
  args.push_back(app() + "/lamp.xml");
  // This lamp.xml would be a duplicate if all files shared one set of names. The checks go by
  // directory, so it is none.
  args.push_back(dir_ / "other/lamp.xml");
  args.push_back(dir_ / "other");
  ValidatorResult result = run_validator(args);
  EXPECT_EQ(result.status, 0) << result.err;
  // The duplicate is worded otherwise than in a directory run. There the listing shows which file
  // comes later; here the order of the arguments says nothing about it, so the message speaks of
  // the order in which the directory lists them.
  const std::vector<Expected> expected = {
      {"app/.xml", 1, 1, "warning", "empty-declaration-name",
       "the file name starts with \".xml\", so the declaration name is empty: add mode passes "
       "the empty name, and the event system decides whether it takes it"},
      {"app/lamp.xml~", 1, 1, "warning", "name-after-xml",
       "the declaration name ends at the first \".xml\": it is registered as \"lamp\", and "
       "\"~\" is dropped"},
      {"app/lamp.xml~", 1, 1, "warning", "duplicate-declaration",
       "declares \"lamp\" like \"lamp.xml\": add mode passes both under one name, in the order "
       "the directory lists them, and the event system decides which it keeps"},
      {"app/notes", 1, 1, "warning", "name-without-xml",
       "the file name has no \".xml\": the declaration is registered under the whole name "
       "\"notes\""},
  };
  EXPECT_EQ(parse_json(result.out, dir_.path() + "/"), expected);
}

// A suppression before the root covers the whole file, its name included;
// one that silences nothing fails --strict, unless that warning is off.
TEST_F(ValidatorDirectory, SuppressionsBeforeTheRootCoverTheFileAndItsName) {
  // The warning it names is about the file's name and not about any element, which a comment
  // before the root covers as well.
  const std::string silenced =
      "<!-- event-declaration-validate: ignore name-without-xml -->\n"
      "<Declaration><Item><Key>k</Key></Item></Declaration>\n";
  put("lamp.xml", kValid);
  put("notes", silenced);
  put("stale.xml",
      "<!-- event-declaration-validate: ignore number-octal -->\n" + std::string(kValid));
  // lamp.xml is clean and the name of "notes" is silenced, which leaves stale.xml: its suppression
  // finds no octal number. That is a warning, and --strict makes the status 1. The code starts at
  // column 41, behind the 40 characters that open the comment.
  ValidatorResult result = run_validator({"--strict", app()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, app() +
                            "/stale.xml:1:41: warning: the suppression of number-octal "
                            "silences nothing: no such warning is left where it stands; "
                            "remove it from the comment\n");
  // Turning the code off on the command line drops the warning and its effect on --strict; the
  // suppression in "notes" still works.
  ValidatorResult off = run_validator({"--strict", "--severity", "unused-suppression=off", app()});
  EXPECT_EQ(off.status, 0) << off.out;
  EXPECT_EQ(off.out, "");
  // Given one by one, the same; without the suppression, the name is warned
  // about.
  ValidatorResult given = run_validator({"--strict", app() + "/notes"});
  EXPECT_EQ(given.status, 0) << given.out;
  // Written again without the comment, to show that the silence above came from the suppression.
  put("notes", kValid);
  ValidatorResult named = run_validator({"--format=json", app() + "/notes"});
  // JSON is used here because the text format does not show the code.
  EXPECT_NE(named.out.find("\"name-without-xml\""), std::string::npos) << named.out;
}

TEST_F(ValidatorDirectory, FileNamesMayHoldAnyBytes) {
  // Holds a byte that is not valid in UTF-8, a line feed and quotation marks: each is a problem
  // for one of the formats.
  const std::string name = "bad\xff\n\"name\".xml";
  put(name, "<Declarations/>");
  // A line feed in a name would cut the line in two: the text shows it as \n.
  ValidatorResult text = run_validator({app()});
  // As text the byte 0xFF passes through as it is and the quotation marks stay; just the line feed
  // is written as an escape, so that one diagnostic remains one line.
  EXPECT_EQ(text.out, app() + "/bad\xff\\n\"name\".xml" +
                          ":1:1: error: Expected Declaration, found Declarations\n");
  ValidatorResult json = run_validator({"--format=json", app()});
  std::vector<Expected> found = parse_json(json.out, dir_.path() + "/");
  ASSERT_EQ(found.size(), 1u) << json.out;
  // After parsing, the invalid byte has become U+FFFD, given here in UTF-8, while the line feed
  // and the quotation marks are the real characters again.
  EXPECT_EQ(found[0].file, "app/bad\xEF\xBF\xBD\n\"name\".xml");
  // Looks at the raw output, since parsing hides how a character was written: the replacement has
  // to stand there as an ASCII escape.
  EXPECT_NE(json.out.find("bad\\uFFFD\\n\\\"name\\\".xml"), std::string::npos) << json.out;
}

TEST_F(ValidatorDirectory, EmptyDirectoryIsClean) {
  // An empty directory is unlike a command line without a PATH, which is a fault: there was
  // something to check, and it held nothing.
  ValidatorResult result = run_validator({"--strict", app()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

// A file given by name is an entry of its directory: one that add mode would
// skip is said to be skipped, as in the directory; only a PATH that names no
// entry at all is a fault.
TEST_F(ValidatorDirectory, FileGivenByNameThatAddModeWouldSkipIsSaidToBeSkipped) {
  ASSERT_EQ(mkfifo((app() + "/fifo.xml").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), (app() + "/dangling.xml").c_str()), 0);
  // This directory is not among the arguments, and the expected output does not speak of it: files
  // given by name do not bring in their neighbours.
  make_dir(app() + "/sub.xml");
  const std::string fifo = app() + "/fifo.xml";
  const std::string dangling = app() + "/dangling.xml";
  ValidatorResult result = run_validator({fifo, dangling});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, skipped_line(fifo, "it is not a regular file") +
                            skipped_line(dangling, "it is a link to nothing"));
  // Being skipped is a warning, so it passes by default, as the status 0 above shows, and fails
  // here.
  EXPECT_EQ(run_validator({"--strict", fifo}).status, 1);

  ValidatorResult missing = run_validator({app() + "/missing.xml"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  // Standard error names the program, the PATH as given and the system's reason; nothing goes to
  // standard output.
  EXPECT_EQ(missing.err,
            "event-declaration-validate: " + app() + "/missing.xml: No such file or directory\n");
}

// Gives a directory its mode back when the test ends, so that it can go.
struct ModeBack {
  std::string path;
  // Runs also when an ASSERT leaves the test early. A directory without its modes could not be
  // emptied when the temporary directory is removed.
  ~ModeBack() { (void)chmod(path.c_str(), 0700); }
};

// Root is not held back by file modes, so these tests need a run that is. Where none can be had
// they are skipped rather than failed.
const char kNoRoot[] = "cannot run the validator bound by file modes here";

// An entry that a stat cannot reach is skipped, whatever the listing says of
// it: here, in a directory that may be listed but not searched.
TEST_F(ValidatorDirectory, EntriesOfADirectoryThatCannotBeSearchedAreSkipped) {
  put("lamp.xml", kValid);
  put("bad.xml", "<Declarations/>");
  make_dir(app() + "/sub");
  // Declared outside the block so that it outlives the ModeBack: the checks below, which list the
  // directory, need its mode restored.
  std::optional<ValidatorResult> result;
  {
    ModeBack back{app()};
    // Read permission without search permission: the names can be listed, but a stat of any entry
    // fails.
    ASSERT_EQ(chmod(app().c_str(), 0444), 0);
    result = run_validator_bound_by_modes({app()});
  }
  if (!result) GTEST_SKIP() << kNoRoot;
  EXPECT_EQ(result->status, 0) << result->err;
  EXPECT_EQ(result->err, "");
  std::string expected;
  // Every entry gets the same line. The error in bad.xml is not found because the file is never
  // opened, and "sub" is not called a directory because its kind could not be learned.
  for (const std::string &entry : listing()) {
    expected += skipped_line(app() + "/" + entry, "it cannot be examined: Permission denied");
  }
  EXPECT_EQ(result->out, expected);
}

// A file that the listing and a stat see but that cannot be read is an
// error, as add mode rejects it; it is not skipped.
TEST_F(ValidatorDirectory, FileThatCannotBeReadIsAnError) {
  put("locked.xml", kValid);
  // A stat needs search permission on the directory, not a mode on the file, so the entry still
  // counts as a regular file and fails when it is opened. No ModeBack is needed: removing a file
  // depends on the mode of its directory.
  ASSERT_EQ(chmod((app() + "/locked.xml").c_str(), 0), 0);
  std::optional<ValidatorResult> result = run_validator_bound_by_modes({app()});
  if (!result) GTEST_SKIP() << kNoRoot;
  EXPECT_EQ(result->status, 1) << result->err;
  // An error of the file, so the status is 1, not the 2 of a PATH at fault. Nothing was read, so
  // it stands at 1:1.
  EXPECT_EQ(result->out, app() + "/locked.xml:1:1: error: Permission denied\n");
}

// Removes files of a directory whose paths are too long to remove them by.
struct RemovedAt {
  // Borrowed, not closed here. It has to stay open until this destructor has run, which holds as
  // long as the owner is declared first.
  int dir;
  // A reference: the list has to be declared before this object as well.
  const std::vector<std::string> &names;
  ~RemovedAt() {
    // Relative to the descriptor just the name counts against the length limit, so this works
    // where a full path would fail. A name that was never created is ignored.
    for (const std::string &name : names) (void)unlinkat(dir, name.c_str(), 0);
  }
};

// The same for entries whose paths are longer than the system takes; the
// directory itself is not.
TEST_F(ValidatorDirectory, EntriesWhosePathsAreTooLongAreSkipped) {
  // Grows a chain of directories until one more level would not fit. With PATH_MAX at 4096 the
  // loop stops between 3894 and 4094 characters, so the directory can still be opened by its path,
  // while a slash and a name of 244 characters exceed the limit.
  std::string deep = app();
  const std::string level(200, 'd');
  while (deep.size() + level.size() + 1 < PATH_MAX - 1) {
    deep += "/" + level;
    make_dir(deep);
  }
  UniqueFd dir(open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(dir.valid()) << deep;
  // 244 characters each: long enough to push the path over the limit, short enough for the 255
  // that file systems commonly allow for one name.
  const std::vector<std::string> names = {std::string(240, 'f') + ".xml",
                                          std::string(240, 'g') + ".xml"};
  // In place before the files are made, so a failed ASSERT in the loop below still leaves none
  // behind. It goes before dir and names do, in reverse order of declaration.
  RemovedAt removed{dir.get(), names};
  for (const std::string &name : names) {
    // Created relative to the open directory, because the full path is refused here just as it is
    // for the validator.
    UniqueFd file(openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.valid());
    // The second file would be an error if it were read. The expected status 0 shows that neither
    // was.
    const std::string contents = name[0] == 'f' ? kValid : "<Declarations/>";
    ASSERT_EQ(write(file.get(), contents.data(), contents.size()),
              static_cast<ssize_t>(contents.size()));
  }
  ValidatorResult result = run_validator({deep});
  EXPECT_EQ(result.status, 0) << result.err;
  std::string expected;
  g_autoptr(GDir) listing = g_dir_open(deep.c_str(), 0, nullptr);
  ASSERT_NE(listing, nullptr);
  // Both names get the skipped line, in the order the file system lists them.
  while (const gchar *name = g_dir_read_name(listing)) {
    expected += skipped_line(deep + "/" + name, "it cannot be examined: File name too long");
  }
  EXPECT_EQ(result.out, expected);
}

TEST_F(ValidatorDirectory, DirectoryThatCannotBeListedIsAFault) {
  put("lamp.xml", kValid);
  std::optional<ValidatorResult> text;
  std::optional<ValidatorResult> sarif;
  {
    ModeBack back{app()};
    // Without any permission the directory cannot even be listed, unlike mode 0444 above, where
    // the names were still to be had and just the entries were out of reach.
    ASSERT_EQ(chmod(app().c_str(), 0), 0);
    text = run_validator_bound_by_modes({app()});
    // Run inside the same block, while the mode is still off, so that both formats meet the same
    // fault.
    sarif = run_validator_bound_by_modes({"--format=sarif", app()});
  }
  if (!text || !sarif) GTEST_SKIP() << kNoRoot;
  // The part after the path is GLib's own message, with its curly quotation marks, passed on
  // unchanged.
  const std::string why =
      app() + ": Error opening directory \u201c" + app() + "\u201d: Permission denied";
  EXPECT_EQ(text->status, 2);
  // In the text format the fault goes to standard error alone; standard output is kept for
  // diagnostics.
  EXPECT_EQ(text->out, "");
  EXPECT_EQ(text->err, "event-declaration-validate: " + why + "\n");
  EXPECT_EQ(sarif->status, 2);
  // A SARIF log is often read without standard error beside it, so the fault is in the log too.
  // That this text can be found also shows that the log was written although the status is 2.
  EXPECT_NE(sarif->out.find("{\"level\": \"error\", \"message\": {\"text\": \"" + why + "\"}}"),
            std::string::npos)
      << sarif->out;
}

}  // namespace
