// The builder against the fake event library: the exact declaration calls for
// a file, and the number conversions.
#include "declaration/declaration_builder.h"

#include <clocale>

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "declaration/declaration_item.h"
#include "log/log_line.h"
#include "tests/fake_event2/fake_event2_control.h"
#include "tests/support/log_lines.h"
#include "tests/support/tool_run.h"

namespace {

// Copies the fake's record into strings that can be compared as one vector and that outlast a
// later reset of the fake.
std::vector<std::string> recorded_calls() {
  const GPtrArray *calls = fake_event2_calls();
  std::vector<std::string> lines;
  lines.reserve(calls->len);
  for (guint i = 0; i < calls->len; ++i) {
    lines.push_back(static_cast<const char *>(g_ptr_array_index(calls, i)));
  }
  return lines;
}

// googletest makes a new fixture object for each test, so each has its own directory and log
// capture.
class BuilderTest : public ::testing::Test {
 protected:
  // The fake's record does not belong to the fixture, so calls from an earlier test would
  // otherwise show up in this one.
  void SetUp() override { fake_event2_reset(); }

  // Reads and builds |document|, releases the declaration, and returns every
  // declaration call made on the way.
  std::vector<std::string> build(const std::string &document) {
    write_file(dir_ / "file.xml", document);
    EventDeclaration *declaration = read_declaration_file((dir_ / "file.xml").c_str());
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_NE(declaration, nullptr) << document;
    // Freed before the record is read, which is why the expected lists of successful builds end in
    // "free".
    event_declaration_free(declaration);
    return recorded_calls();
  }

  // The value passed for a single item holding |element|.
  std::string value_of(const std::string &element) {
    // Tests call this several times in one body; without the reset, calls[1] would stay the first
    // case's call.
    fake_event2_reset();
    std::vector<std::string> calls =
        build("<Declaration><Item><Key>k</Key>" + element + "</Item></Declaration>");
    // Entry 0 is "new 0", so entry 1 is the item's first call, the one that carries the value.
    return calls.size() > 1 ? calls[1] : "<no call>";
  }

  TempDir dir_;
  LogCapture log_;
};

// A declaration without items is valid: the result is an empty declaration, not NULL.
TEST_F(BuilderTest, EmptyDeclarationOnlyCreates) {
  EXPECT_EQ(build("<Declaration/>"), (std::vector<std::string>{"new 0", "free"}));
}

// The number after the key is the value type: 0 none, 1 integer, 3 double, 4 string. The items
// cover a key alone, a hexadecimal value (0x10 becomes 16), a tag given twice and passed on twice,
// a nice name on one side only, a type without a value, and a tag without a key, which reaches the
// library as a NULL key.
TEST_F(BuilderTest, CallsFollowTheItemsInOrder) {
  EXPECT_EQ(build("<Declaration>"
                  "<Item><Key>bare</Key></Item>"
                  "<Item><Key NameSpace='urn:ns' NiceName='Level'>level</Key>"
                  "<Integer NiceName='Percent'>0x10</Integer><Tag>a</Tag><Tag>a</Tag></Item>"
                  "<Item><Key>mode</Key><String NiceName='Mode'>on</String></Item>"
                  "<Item><Key NiceName='Typed'>typed</Key><Double/></Item>"
                  "<Item><Tag>orphan</Tag></Item>"
                  "</Declaration>"),
            (std::vector<std::string>{
                "new 0",
                "add_key bare 0",
                "set_name_space bare <none>",
                "add_key_value level 1 16",
                "set_nice_names level Level Percent",
                "set_name_space level urn:ns",
                "add_key_tag level a",
                "add_key_tag level a",
                "add_key_value mode 4 on",
                "set_nice_names mode <none> Mode",
                "set_name_space mode <none>",
                "add_key typed 3",
                "set_nice_names typed Typed <none>",
                "set_name_space typed <none>",
                "add_key <none> 0",
                "set_name_space <none> <none>",
                "add_key_tag <none> orphan",
                "free",
            }));
  // Neither the repeated tag nor the item without a key is worth a warning.
  EXPECT_TRUE(log_.lines().empty());
}

// Integers take their base from the prefix, so 010 is octal 8 and 09 stops before the 9, giving 0.
// They are parsed in 64 bits and cut to the low 32: 4294967297 is 2^32 + 1 and becomes 1. Text
// beyond 64 bits is clamped first; the largest value has all low bits set, giving -1, and the
// smallest has none, giving 0. Parsing ends at the first character that does not fit, so "2,5" is
// 2 and "true" is 0.
TEST_F(BuilderTest, NumbersAreConvertedLikeGlibsAsciiParsers) {
  const struct {
    const char *element, *call;
  } cases[] = {
      {"<Integer>0x10</Integer>", "add_key_value k 1 16"},
      {"<Integer>0X1f</Integer>", "add_key_value k 1 31"},
      {"<Integer>010</Integer>", "add_key_value k 1 8"},
      {"<Integer>4294967297</Integer>", "add_key_value k 1 1"},
      {"<Integer>2147483648</Integer>", "add_key_value k 1 -2147483648"},
      {"<Integer>-1</Integer>", "add_key_value k 1 -1"},
      {"<Integer>+7</Integer>", "add_key_value k 1 7"},
      {"<Integer>12abc</Integer>", "add_key_value k 1 12"},
      {"<Integer>abc</Integer>", "add_key_value k 1 0"},
      {"<Integer>99999999999999999999</Integer>", "add_key_value k 1 -1"},
      {"<Integer>-99999999999999999999</Integer>", "add_key_value k 1 0"},
      {"<Integer>09</Integer>", "add_key_value k 1 0"},
      {"<Boolean>1</Boolean>", "add_key_value k 2 1"},
      {"<Boolean>0</Boolean>", "add_key_value k 2 0"},
      {"<Boolean>true</Boolean>", "add_key_value k 2 0"},
      {"<Double>2.5</Double>", "add_key_value k 3 2.5"},
      {"<Double>-1e3</Double>", "add_key_value k 3 -1000"},
      {"<Double>0x1p4</Double>", "add_key_value k 3 16"},
      {"<Double>2,5</Double>", "add_key_value k 3 2"},
      {"<Double>inf</Double>", "add_key_value k 3 inf"},
      {"<Double>nope</Double>", "add_key_value k 3 0"},
      {"<String> 0x10 </String>", "add_key_value k 4 0x10"},
  };
  for (const auto &c : cases) EXPECT_EQ(value_of(c.element), c.call) << c.element;
}

// Builds a private de_DE locale (decimal comma) so that the test does not
// depend on the locales a machine has generated.
bool use_comma_locale(const std::string &dir) {
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
  // The directory is named after the locale because setlocale looks for that name under LOCPATH.
  const std::string target = dir + "/de_DE.UTF-8";
  gchar *argv[] = {const_cast<gchar *>("localedef"),
                   const_cast<gchar *>("-i"),
                   const_cast<gchar *>("de_DE"),
                   const_cast<gchar *>("-f"),
                   const_cast<gchar *>("UTF-8"),
                   const_cast<gchar *>(target.c_str()),
                   nullptr};
  gint status = 0;
  // False here means that localedef could not be run. Its exit status is not examined; whether a
  // usable locale came out shows in the setlocale call at the end.
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                    &status, nullptr)) {
    return false;
  }
  g_setenv("LOCPATH", dir.c_str(), TRUE);
  return setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(BuilderTest, DoublesIgnoreTheProcessLocale) {
  if (!use_comma_locale(dir_.path())) GTEST_SKIP() << "no de_DE locale can be made here";
  // Makes sure the decimal comma is in force; under a locale with a point the checks below would
  // prove nothing.
  ASSERT_STREQ(localeconv()->decimal_point, ",");
  std::string dotted = value_of("<Double>2.5</Double>");
  std::string comma = value_of("<Double>2,5</Double>");
  // Both values are collected before the locale is put back, and the checks come after, so they
  // run under the C locale again.
  EXPECT_NE(setlocale(LC_NUMERIC, "C"), nullptr);
  g_unsetenv("LOCPATH");
  EXPECT_EQ(dotted, "add_key_value k 3 2.5");
  EXPECT_EQ(comma, "add_key_value k 3 2");
}

// Calls the builder directly, so only the item's warning is logged; the "Failed to parse file"
// line comes from read_declaration_file. The "free" shows that the started declaration is
// released.
TEST_F(BuilderTest, UnknownValueTypeFailsAndReleases) {
  DeclarationItem *item = declaration_item_new();
  item->key = g_strdup("k");
  item->value_text = g_strdup("1");  // a text with no type: the reader never makes one
  GList *items = g_list_append(nullptr, item);
  EXPECT_EQ(build_declaration(items), nullptr);
  // The builder only reads the list; it stays the caller's to free, also after a failure.
  declaration_items_free(items);
  EXPECT_EQ(recorded_calls(), (std::vector<std::string>{"new 0", "free"}));
  EXPECT_EQ(log_.lines(),
            (std::vector<LogLine>{{LOG_WARNING, "Unrecognized value type encountered"}}));
}

// Skips the reader, which strips outer blanks from a string, to show that the builder itself
// changes nothing. The two spaces after the 4 are the record's separator and the value's own first
// character.
TEST_F(BuilderTest, StringsArePassedAsTheyAre) {
  DeclarationItem *item = declaration_item_new();
  item->key = g_strdup("k");  // items own their strings
  item->value_type = VALUE_TYPE_STRING;
  item->value_text = g_strdup(" two\t words \n");
  GList *items = g_list_append(nullptr, item);
  EventDeclaration *declaration = build_declaration(items);
  EXPECT_NE(declaration, nullptr);
  event_declaration_free(declaration);
  declaration_items_free(items);
  EXPECT_EQ(recorded_calls(),
            (std::vector<std::string>{"new 0", "add_key_value k 4  two\t words \n",
                                      "set_name_space k <none>", "free"}));
}

TEST_F(BuilderTest, DeclarationThatCannotBeCreated) {
  fake_event2_refuse_declarations(TRUE);
  // The file is valid, so the reader succeeds and the failure comes from creating the declaration.
  write_file(dir_ / "file.xml", "<Declaration><Item><Key>k</Key><Tag>t</Tag></Item></Declaration>");
  EXPECT_EQ(read_declaration_file((dir_ / "file.xml").c_str()), nullptr);
  // Switched back before the checks, since the refusal is not tied to this test's fixture.
  fake_event2_refuse_declarations(FALSE);
  // No "free" follows, as there was no declaration to release.
  EXPECT_EQ(recorded_calls(), std::vector<std::string>{"new 0"});
  EXPECT_EQ(log_.lines(),
            (std::vector<LogLine>{{LOG_WARNING, "Failed to parse file: " + (dir_ / "file.xml")}}));
}

// The line has a journal message id of its own, for the catalog's entry.
TEST_F(BuilderTest, UnknownValueTypeHasItsOwnMessageId) {
  if (!log_journal_built()) GTEST_SKIP() << "built without libsystemd";
  g_setenv("LOG_CAPTURE_JOURNAL", "accept", TRUE);
  DeclarationItem *item = declaration_item_new();
  item->key = g_strdup("k");
  item->value_text = g_strdup("1");
  GList *items = g_list_append(nullptr, item);
  EXPECT_EQ(build_declaration(items), nullptr);
  declaration_items_free(items);
  g_unsetenv("LOG_CAPTURE_JOURNAL");
  std::vector<JournalEntry> entries = log_.journal();
  // ASSERT, because the lines below index the first entry.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fields["MESSAGE"], "Unrecognized value type encountered");
  EXPECT_EQ(entries[0].fields["MESSAGE_ID"], "af749247b36b41519bb68d578a7830a8");
}

TEST_F(BuilderTest, InvalidFileBuildsNothing) {
  // The empty tag is what makes the file invalid: CallsFollowTheItemsInOrder accepts an item that
  // has only a tag with text.
  write_file(dir_ / "bad.xml", "<Declaration><Item><Tag/></Item></Declaration>");
  EXPECT_EQ(read_declaration_file((dir_ / "bad.xml").c_str()), nullptr);
  // Not even "new 0" is recorded, because the whole file is read before a declaration is created.
  EXPECT_TRUE(recorded_calls().empty());
}

}  // namespace
