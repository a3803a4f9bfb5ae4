// Every warning that names what the event system makes of a file says what
// the stand-in does: for each, the validator's code and message on a small
// application, then add mode on the same files against the real stand-in,
// and what its registry holds afterwards, or the line of its refusal.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <syslog.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/app_fixture.h"
#include "tests/support/registry_view.h"
#include "tests/support/validator_run.h"

namespace {

struct OutcomeCase {
  const char *label;
  std::map<std::string, std::string> files;  // the application's directory
  const char *file;                          // the file the warning is about
  const char *code;
  std::string message;
  std::map<std::string, std::string> registry;  // declaration name -> file text
  std::vector<std::string> log;                 // add mode's lines
};

std::ostream &operator<<(std::ostream &out, const OutcomeCase &c) {
  return out << c.label;
}

struct Finding {
  std::string file;
  std::string code;
  std::string message;
  bool operator==(const Finding &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Finding &f) {
  return out << f.file << " " << f.code << ": " << f.message;
}

// The validator's warnings in |json|, by file name.
std::vector<Finding> warnings_of(const std::string &json) {
  std::vector<Finding> found;
  g_autoptr(JsonParser) parser = json_parser_new();
  g_autoptr(GError) error = nullptr;
  if (!json_parser_load_from_data(parser, json.c_str(), -1, &error)) {
    ADD_FAILURE() << error->message << "\n" << json;
    return found;
  }
  JsonArray *array = json_node_get_array(json_parser_get_root(parser));
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    JsonObject *o = json_array_get_object_element(array, i);
    g_autofree gchar *base = g_path_get_basename(json_object_get_string_member(o, "file"));
    found.push_back({base, json_object_get_string_member(o, "code"),
                     json_object_get_string_member(o, "message")});
  }
  return found;
}

const char kDuplicateKey[] =
    "<Declaration>\n"
    "  <Item><Key NiceName=\"Level\" NameSpace=\"ns1\">level</Key>"
    "<Integer NiceName=\"Percent\">5</Integer><Tag>data</Tag></Item>\n"
    "  <Item><Key>level</Key><Boolean>1</Boolean><Tag>state</Tag></Item>\n"
    "</Declaration>\n";

const char kDuplicateKeyNamed[] =
    "<Declaration>\n"
    "  <Item><Key NiceName=\"Level\">level</Key><Integer NiceName=\"Percent\">5</Integer></Item>\n"
    "  <Item><Key NameSpace=\"ns2\">level</Key><Double NiceName=\"Ratio\">0.5</Double></Item>\n"
    "</Declaration>\n";

const char kWithoutKey[] =
    "<Declaration>\n"
    "  <Item><Key>kept</Key><Integer>1</Integer></Item>\n"
    "  <Item><Integer>2</Integer><Tag>data</Tag></Item>\n"
    "</Declaration>\n";

const char kDuplicateTag[] =
    "<Declaration>\n"
    "  <Item><Key>on</Key><Boolean>1</Boolean><Tag>data</Tag><Tag>data</Tag></Item>\n"
    "</Declaration>\n";

const char kOneKey[] = "<Declaration><Item><Key>a</Key><Integer>1</Integer></Item></Declaration>\n";

// The warning on the second Item of both duplicate-key files.
const char kLevelAgain[] =
    "key \"level\" is declared again (first at line 2): add mode passes this Item for the same "
    "key, and the event system decides what the key keeps (the stand-in: this Item's type, "
    "value and name space, the tags of both)";

const OutcomeCase kCases[] = {
    {"duplicate_key",
     {{"dk.xml", kDuplicateKey}},
     "dk.xml",
     "duplicate-key",
     kLevelAgain,
     {{"dk",
       "[Declaration]\nName=dk\nProducer=kel_install\nFlags=0\nKeys=1\n\n"
       "[Key 1]\nName=level\nType=boolean\nValue=1\nKeyNiceName=Level\nValueNiceName=Percent\n"
       "Tags=data;state;\n"}},
     {}},
    // Display names the later Item gives replace both: one it does not give
    // is gone.
    {"duplicate_key_named",
     {{"dk.xml", kDuplicateKeyNamed}},
     "dk.xml",
     "duplicate-key",
     kLevelAgain,
     {{"dk",
       "[Declaration]\nName=dk\nProducer=kel_install\nFlags=0\nKeys=1\n\n"
       "[Key 1]\nName=level\nType=double\nValue=0.5\nValueNiceName=Ratio\nNameSpace=ns2\n"}},
     {}},
    {"item_without_key",
     {{"nokey.xml", kWithoutKey}},
     "nokey.xml",
     "item-without-key",
     "Item has no Key: add mode passes its key without a name, and the event system decides "
     "(the stand-in refuses the whole declaration)",
     {},
     {"Could not add declaration: cannot add declaration \"nokey\": a key was given without a "
      "name\n"}},
    {"duplicate_tag",
     {{"tags.xml", kDuplicateTag}},
     "tags.xml",
     "duplicate-tag",
     "tag \"data\" is given twice in this Item (first at line 2): add mode passes it twice, and "
     "the event system decides (the stand-in keeps it twice)",
     {{"tags",
       "[Declaration]\nName=tags\nProducer=kel_install\nFlags=0\nKeys=1\n\n"
       "[Key 1]\nName=on\nType=boolean\nValue=1\nTags=data;data;\n"}},
     {}},
    {"no_item",
     {{"empty.xml", "<Declaration/>\n"}},
     "empty.xml",
     "no-item",
     "Declaration has no Item: add mode passes a declaration without keys, and the event system "
     "decides (the stand-in registers it empty)",
     {{"empty", "[Declaration]\nName=empty\nProducer=kel_install\nFlags=0\nKeys=0\n"}},
     {}},
    {"empty_declaration_name",
     {{".xml", kOneKey}},
     ".xml",
     "empty-declaration-name",
     "the file name starts with \".xml\", so the declaration name is empty: add mode passes the "
     "empty name, and the event system decides (the stand-in refuses the declaration)",
     {},
     {"Could not add declaration: cannot add declaration \"\": the name is empty\n"}},
};

class WarningOutcome : public AppFixture, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(WarningOutcome, ValidatorSaysWhatTheStandInDoes) {
  const OutcomeCase &c = GetParam();
  for (const auto &[name, text] : c.files) write_file(app() + "/" + name, text);

  ValidatorResult checked = run_validator({"--format=json", app()});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(warnings_of(checked.out), (std::vector<Finding>{{c.file, c.code, c.message}}));

  ToolResult added = run_mode("-a");
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(registry_contents(registry()), c.registry);
  std::vector<std::string> lines;
  lines.reserve(added.log.size());
  for (const LogLine &line : added.log) lines.push_back(line.message);
  EXPECT_EQ(lines, c.log);
}

INSTANTIATE_TEST_SUITE_P(Warnings, WarningOutcome, ::testing::ValuesIn(kCases),
                         [](const auto &param) { return std::string(param.param.label); });

// Two files of one declaration name: the validator names the one add mode
// passes later, and that one is what the stand-in keeps.
TEST_F(AppFixture, DuplicateDeclarationKeepsTheFileListedLater) {
  write_file(app() + "/lamp.xml",
             "<Declaration><Item><Key>first</Key><Integer>1</Integer></Item></Declaration>\n");
  write_file(app() + "/lamp.xml~",
             "<Declaration><Item><Key>second</Key><Integer>2</Integer></Item></Declaration>\n");
  std::vector<std::string> listed;
  {
    g_autoptr(GDir) dir = g_dir_open(app().c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    while (const gchar *entry = g_dir_read_name(dir)) listed.emplace_back(entry);
  }
  ASSERT_EQ(listed.size(), 2u);
  const std::string later = listed[1];
  const std::string later_key = later == "lamp.xml" ? "first" : "second";

  ValidatorResult checked = run_validator({"--format=json", app()});
  EXPECT_EQ(checked.status, 0) << checked.err;
  bool warned = false;
  for (const Finding &f : warnings_of(checked.out)) {
    if (f.code != "duplicate-declaration") continue;
    warned = true;
    EXPECT_EQ(f.file, later);
    EXPECT_EQ(f.message, "declares \"lamp\" like \"" + listed[0] +
                             "\": add mode passes both under one name, this one later, and the "
                             "event system decides (the stand-in keeps the later: this one)");
  }
  EXPECT_TRUE(warned) << checked.out;

  ToolResult added = run_mode("-a");
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(declaration_field(registry(), "lamp", "Key 1", "Name"), later_key);
  EXPECT_TRUE(added.log.empty());
}

}  // namespace
