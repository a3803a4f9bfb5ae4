// The severity settings: where they are read from, what each becomes, and
// what is said of those that cannot apply.
#include "validate/lsp/settings.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "validate/lsp/json_rpc.h"

namespace {

// The parse error is not kept: malformed text gives a null node, which severity_settings reads as
// no settings. A new case's JSON must be well formed to test what it says.
JsonNodeOwner json(const char *text) {
  return JsonNodeOwner(json_from_string(text, nullptr));
}

TEST(Settings, SeverityIsAnObjectOfCodesAndLevels) {
  // The last two rows show how far a mistake reaches: an array as "severity" loses all of it,
  // while a number as one level drops that code and keeps "no-item=off".
  const struct {
    const char *json;
    std::vector<std::string> settings;
    std::size_t problems;
  } cases[] = {
      {R"({"severity": {"number-octal": "error", "no-item": "off"}})",
       {"number-octal=error", "no-item=off"},
       0},
      {R"({"severity": {}})", {}, 0},
      {R"({"other": 1})", {}, 0},
      {R"([])", {}, 0},
      {R"({"severity": ["number-octal=error"]})", {}, 1},
      {R"({"severity": {"number-octal": 2, "no-item": "off"}})", {"no-item=off"}, 1},
  };
  for (const auto &c : cases) {
    JsonNodeOwner node = json(c.json);
    std::vector<std::string> problems;
    EXPECT_EQ(severity_settings(node.get(), &problems), c.settings) << c.json;
    EXPECT_EQ(problems.size(), c.problems) << c.json;
  }
  std::vector<std::string> problems;
  EXPECT_TRUE(severity_settings(nullptr, &problems).empty());
}

TEST(Settings, TheConfigurationIsUnderTheSectionOrAsItIs) {
  // Both owners must outlive the calls below, since configuration_section returns a pointer into
  // the tree.
  JsonNodeOwner nested =
      json(R"({"event-declaration-validate": {"severity": {"no-item": "off"}}})");
  JsonNodeOwner plain = json(R"({"severity": {"no-item": "error"}})");
  std::vector<std::string> problems;
  EXPECT_EQ(severity_settings(configuration_section(nested.get()), &problems),
            std::vector<std::string>{"no-item=off"});
  EXPECT_EQ(severity_settings(configuration_section(plain.get()), &problems),
            std::vector<std::string>{"no-item=error"});
  EXPECT_EQ(configuration_section(nullptr), nullptr);
}

TEST(Settings, ThePolicyTakesThemInOrderAndSaysWhatItIgnores) {
  std::vector<std::string> problems;
  // Three of the six are refused. "no-item=loud" does not keep the later "no-item=off" from
  // applying, and "load-failed" stays an error because it may not be lowered.
  const SeverityPolicy policy =
      policy_of({"number-octal=error", "no-such-code=off", "no-item=loud", "load-failed=off",
                 "no-item=off", "number-octal=warning"},
                &problems);
  EXPECT_EQ(policy.level(Code::kNumberOctal), Level::kWarning);  // the later one
  EXPECT_EQ(policy.level(Code::kNoItem), Level::kOff);
  EXPECT_EQ(policy.level(Code::kLoadFailed), Level::kError);
  // ASSERT, as the lines below index three elements and would read past the end of a shorter list.
  ASSERT_EQ(problems.size(), 3u);
  // Problems come in the order of the settings refused, which is what the fixed indexes rely on.
  EXPECT_NE(problems[0].find("no-such-code"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("loud"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("load-failed"), std::string::npos) << problems[2];
}

// The man page and the editors' guide tell the settings as the server reads
// them: the option, the key of the levels and the section's name.
TEST(Settings, TheDocsNameThemAsTheServerReadsThem) {
  for (const char *doc : {"/doc/event-declaration-validate.1.in", "/doc/declaration-files.md"}) {
    g_autofree gchar *text = nullptr;
    // ASSERT again: |text| stays null when the read fails, and a std::string cannot be built from
    // null.
    ASSERT_TRUE(
        g_file_get_contents((std::string(SOURCE_DIR) + doc).c_str(), &text, nullptr, nullptr))
        << doc;
    const std::string page = text;
    // The man page source writes the option's hyphens as "\-" and spaces the braces of its JSON,
    // so two of the words differ by page. The section's name is looked for with plain hyphens in
    // both.
    const bool man = g_str_has_suffix(doc, ".1.in");
    for (const std::string &word :
         {std::string(man ? "\\-\\-lsp" : "--lsp"), std::string(kSettingsSection),
          std::string(man ? "{ \"severity\": {" : "{\"severity\": {"),
          std::string("initializationOptions"), std::string("didChangeConfiguration")}) {
      EXPECT_NE(page.find(word), std::string::npos) << doc << ": " << word;
    }
  }
}

}  // namespace
