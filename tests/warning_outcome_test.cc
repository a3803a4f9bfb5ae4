// What the validator says of a warning that the event system decides, and
// what its explanation says the stand-in does, against what the real
// stand-in does: for each, the validator's codes and messages on a small
// application, --explain's claim for the stand-in, then add mode on the same
// files against the stand-in, and what its registry holds afterwards, or the
// line of its refusal. No message names the stand-in: it is no program of a
// device.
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

struct Finding {
  std::string file;
  std::string code;
  std::string message;
  bool operator==(const Finding &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Finding &f) {
  return out << f.file << " " << f.code << ": " << f.message;
}

struct OutcomeCase {
  const char *label;
  std::map<std::string, std::string> files;  // the application's directory
  std::vector<Finding> warnings;
  const char *claim;                            // what --explain of the code says the stand-in does
  std::map<std::string, std::string> registry;  // declaration name -> file text
  std::vector<std::string> log;                 // add mode's lines
};

std::ostream &operator<<(std::ostream &out, const OutcomeCase &c) {
  return out << c.label;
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

// --explain CODE on one line: its paragraphs joined.
std::string explained(const std::string &code) {
  ValidatorResult result = run_validator({"--explain", code});
  EXPECT_EQ(result.status, 0) << result.err;
  std::string text = result.out;
  for (char &c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

std::string declaration(const std::string &name, const std::string &keys) {
  return "[Declaration]\nName=" + name + "\nProducer=kel_install\nFlags=0\n" + keys;
}

std::string key_again(unsigned first_line) {
  return "key \"level\" is declared again (first at line " + std::to_string(first_line) +
         "): add mode passes this Item for the same key too, and the event system decides what "
         "the key keeps";
}

std::string tag_again(unsigned first_line) {
  return "tag \"data\" is given again in this Item (first at line " + std::to_string(first_line) +
         "): add mode passes it each time it is given, and the event system decides what the "
         "key keeps";
}

const char kKeyClaim[] =
    "The stand-in event library of development hosts keeps one key with the type, value and "
    "name space of the last of the Items, the display names of the last Item that gives any, "
    "and the tags of all of them in order.";
const char kTagClaim[] =
    "The stand-in event library of development hosts keeps the tag as often as it is given.";

const OutcomeCase kCases[] = {
    {"duplicate_key",
     {{"dk.xml",
       "<Declaration>\n"
       "  <Item><Key NiceName=\"Level\" NameSpace=\"ns1\">level</Key>"
       "<Integer NiceName=\"Percent\">5</Integer><Tag>data</Tag></Item>\n"
       "  <Item><Key>level</Key><Boolean>1</Boolean><Tag>state</Tag></Item>\n"
       "</Declaration>\n"}},
     {{"dk.xml", "duplicate-key", key_again(2)}},
     kKeyClaim,
     {{"dk", declaration("dk",
                         "Keys=1\n\n[Key 1]\nName=level\nType=boolean\nValue=1\n"
                         "KeyNiceName=Level\nValueNiceName=Percent\nTags=data;state;\n")}},
     {}},
    // Display names the later Item gives replace both: one it does not give
    // is gone.
    {"duplicate_key_named",
     {{"dk.xml",
       "<Declaration>\n"
       "  <Item><Key NiceName=\"Level\">level</Key><Integer NiceName=\"Percent\">5</Integer>"
       "</Item>\n"
       "  <Item><Key NameSpace=\"ns2\">level</Key><Double NiceName=\"Ratio\">0.5</Double></Item>\n"
       "</Declaration>\n"}},
     {{"dk.xml", "duplicate-key", key_again(2)}},
     kKeyClaim,
     {{"dk", declaration("dk",
                         "Keys=1\n\n[Key 1]\nName=level\nType=double\nValue=0.5\n"
                         "ValueNiceName=Ratio\nNameSpace=ns2\n")}},
     {}},
    // Three Items: the last one's type, value and name space, the display
    // names of the middle one, the last to give any, and every tag.
    {"duplicate_key_three_times",
     {{"dk.xml",
       "<Declaration>\n"
       "  <Item><Key NiceName=\"Level\" NameSpace=\"ns1\">level</Key>"
       "<Integer>5</Integer><Tag>a</Tag></Item>\n"
       "  <Item><Key NiceName=\"Height\">level</Key><Integer NiceName=\"cm\">7</Integer>"
       "<Tag>b</Tag></Item>\n"
       "  <Item><Key>level</Key><String>high</String><Tag>c</Tag></Item>\n"
       "</Declaration>\n"}},
     {{"dk.xml", "duplicate-key", key_again(2)}, {"dk.xml", "duplicate-key", key_again(2)}},
     kKeyClaim,
     {{"dk", declaration("dk",
                         "Keys=1\n\n[Key 1]\nName=level\nType=string\nValue=high\n"
                         "KeyNiceName=Height\nValueNiceName=cm\nTags=a;b;c;\n")}},
     {}},
    {"item_without_key",
     {{"nokey.xml",
       "<Declaration>\n"
       "  <Item><Key>kept</Key><Integer>1</Integer></Item>\n"
       "  <Item><Integer>2</Integer><Tag>data</Tag></Item>\n"
       "</Declaration>\n"}},
     {{"nokey.xml", "item-without-key",
       "Item has no Key: add mode passes its key without a name, and the event system decides "
       "what becomes of the declaration"}},
     "The stand-in event library of development hosts refuses the whole declaration",
     {},
     {"Could not add declaration: cannot add declaration \"nokey\": a key was given without a "
      "name\n"}},
    {"duplicate_tag",
     {{"tags.xml",
       "<Declaration>\n"
       "  <Item><Key>on</Key><Boolean>1</Boolean><Tag>data</Tag><Tag>data</Tag></Item>\n"
       "</Declaration>\n"}},
     {{"tags.xml", "duplicate-tag", tag_again(2)}},
     kTagClaim,
     {{"tags", declaration("tags",
                           "Keys=1\n\n[Key 1]\nName=on\nType=boolean\nValue=1\n"
                           "Tags=data;data;\n")}},
     {}},
    {"duplicate_tag_three_times",
     {{"tags.xml",
       "<Declaration>\n"
       "  <Item><Key>on</Key><Boolean>1</Boolean>\n"
       "    <Tag>data</Tag><Tag>x</Tag>\n"
       "    <Tag>data</Tag>\n"
       "    <Tag>data</Tag></Item>\n"
       "</Declaration>\n"}},
     {{"tags.xml", "duplicate-tag", tag_again(3)}, {"tags.xml", "duplicate-tag", tag_again(3)}},
     kTagClaim,
     {{"tags", declaration("tags",
                           "Keys=1\n\n[Key 1]\nName=on\nType=boolean\nValue=1\n"
                           "Tags=data;x;data;data;\n")}},
     {}},
    {"no_item",
     {{"empty.xml", "<Declaration/>\n"}},
     {{"empty.xml", "no-item",
       "Declaration has no Item: add mode passes a declaration without keys, and the event "
       "system decides whether it takes it"}},
     "The stand-in event library of development hosts registers it with no key.",
     {{"empty", declaration("empty", "Keys=0\n")}},
     {}},
    {"empty_declaration_name",
     {{".xml", "<Declaration><Item><Key>a</Key><Integer>1</Integer></Item></Declaration>\n"}},
     {{".xml", "empty-declaration-name",
       "the file name starts with \".xml\", so the declaration name is empty: add mode passes the "
       "empty name, and the event system decides whether it takes it"}},
     "The stand-in event library of development hosts refuses the declaration",
     {},
     {"Could not add declaration: cannot add declaration \"\": the name is empty\n"}},
};

class WarningOutcome : public AppFixture, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(WarningOutcome, ValidatorAndExplanationSayWhatTheStandInDoes) {
  const OutcomeCase &c = GetParam();
  for (const auto &[name, text] : c.files) write_file(app() + "/" + name, text);

  ValidatorResult checked = run_validator({"--format=json", app()});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(warnings_of(checked.out), c.warnings);
  EXPECT_NE(explained(c.warnings[0].code).find(c.claim), std::string::npos) << c.claim;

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

const char kDeclarationClaim[] =
    "The stand-in event library of development hosts keeps the last one it takes: a later file "
    "that it refuses (one with an Item without a Key, say) leaves the earlier one registered.";

// Files of one declaration name, in the order the directory lists them: each
// after the first is said to be passed later than the first, and the
// stand-in keeps the last it takes.
class DuplicateDeclaration : public AppFixture {
 protected:
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    g_autoptr(GDir) dir = g_dir_open(app().c_str(), 0, nullptr);
    EXPECT_NE(dir, nullptr);
    while (const gchar *entry = g_dir_read_name(dir)) names.emplace_back(entry);
    return names;
  }

  // The duplicate-declaration warnings of the validator on the application.
  std::vector<Finding> duplicates() const {
    ValidatorResult checked = run_validator({"--format=json", app()});
    EXPECT_EQ(checked.status, 0) << checked.err;
    std::vector<Finding> found;
    for (const Finding &f : warnings_of(checked.out)) {
      if (f.code == "duplicate-declaration") found.push_back(f);
    }
    return found;
  }

  static std::string like(const std::string &first) {
    return "declares \"lamp\" like \"" + first +
           "\": add mode passes both under one name, this one later, and the event system "
           "decides which it keeps";
  }
};

TEST_F(DuplicateDeclaration, TheStandInKeepsTheFileListedLast) {
  const std::map<std::string, std::string> keys = {
      {"lamp.xml.bak", "first"}, {"lamp.xml~", "second"}, {"lamp.xml", "third"}};
  for (const auto &[file, key] : keys) {
    write_file(app() + "/" + file, "<Declaration><Item><Key>" + key +
                                       "</Key><Integer>1</Integer></Item></Declaration>\n");
  }
  const std::vector<std::string> order = listed();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(duplicates(), (std::vector<Finding>{
                              {order[1], "duplicate-declaration", like(order[0])},
                              {order[2], "duplicate-declaration", like(order[0])},
                          }));
  EXPECT_NE(explained("duplicate-declaration").find(kDeclarationClaim), std::string::npos);

  ToolResult added = run_mode("-a");
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(declaration_field(registry(), "lamp", "Key 1", "Name"), keys.at(order[2]));
  EXPECT_TRUE(added.log.empty());
}

// A file that the stand-in refuses keeps nothing of its own: listed after
// the one it takes, it leaves that one registered.
TEST_F(DuplicateDeclaration, AFileTheStandInRefusesLeavesTheOtherRegistered) {
  write_file(app() + "/lamp.xml",
             "<Declaration><Item><Key>taken</Key><Integer>1</Integer></Item></Declaration>\n");
  write_file(app() + "/lamp.xml~",
             "<Declaration><Item><Integer>2</Integer></Item></Declaration>\n");
  const std::vector<std::string> order = listed();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(duplicates(),
            (std::vector<Finding>{{order[1], "duplicate-declaration", like(order[0])}}));
  ToolResult added = run_mode("-a");
  EXPECT_EQ(added.status, 0);
  // Whichever is listed later, the one the stand-in takes is what it keeps.
  EXPECT_EQ(declaration_field(registry(), "lamp", "Key 1", "Name"), "taken");
  EXPECT_EQ(added.log.size(), 1u);
}

}  // namespace
