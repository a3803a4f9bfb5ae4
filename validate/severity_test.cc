// The severity control of the command line, in-process.
#include "validate/severity.h"

#include <gtest/gtest.h>

namespace {

// One policy goes through a chain of settings, so each expectation rests on the settings made
// above it.
TEST(SeverityPolicy, RaisesAndDropsWarningsAndKeepsErrors) {
  SeverityPolicy policy;
  std::string why;
  EXPECT_EQ(policy.level(Code::kNumberOctal), Level::kWarning);
  EXPECT_EQ(policy.level(Code::kWrongRoot), Level::kError);
  ASSERT_TRUE(policy.set("number-octal=error", &why)) << why;
  ASSERT_TRUE(policy.set("duplicate-tag=off", &why)) << why;
  ASSERT_TRUE(policy.set("wrong-root=error", &why)) << why;  // as it is
  EXPECT_EQ(policy.level(Code::kNumberOctal), Level::kError);
  EXPECT_EQ(policy.level(Code::kDuplicateTag), Level::kOff);
  EXPECT_TRUE(policy.changed(Code::kNumberOctal));
  // changed() compares levels with the table and does not remember calls, so setting an error to
  // error counts as no change.
  EXPECT_FALSE(policy.changed(Code::kWrongRoot));
  // The later setting of a code holds.
  ASSERT_TRUE(policy.set("number-octal=warning", &why)) << why;
  EXPECT_EQ(policy.level(Code::kNumberOctal), Level::kWarning);
  EXPECT_FALSE(policy.changed(Code::kNumberOctal));

  // By now number-octal is back at warning and duplicate-tag is off, so of three diagnostics two
  // remain, in their order.
  std::vector<Diagnostic> diagnostics = {{{1, 1}, {}, Code::kDuplicateTag, "dropped"},
                                         {{2, 1}, {}, Code::kNumberOctal, "stays a warning"},
                                         {{3, 1}, {}, Code::kWrongRoot, "an error"}};
  policy.apply(&diagnostics);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].message, "stays a warning");
  EXPECT_EQ(diagnostics[0].level, Level::kWarning);
  EXPECT_EQ(diagnostics[1].level, Level::kError);

  std::vector<Diagnostic> raised = {{{1, 1}, {}, Code::kNumberOctal, "raised"}};
  // A policy takes further settings after apply(), which changes the diagnostics and not the
  // policy.
  ASSERT_TRUE(policy.set("number-octal=error", &why)) << why;
  policy.apply(&raised);
  EXPECT_EQ(raised[0].level, Level::kError);
}

TEST(SeverityPolicy, RefusesWhatItCannotDo) {
  // The rows cover each refusal in set(), which looks for the equals sign first, then the code,
  // the level and the lowering of an error. "number-octal=" has its sign, so it fails on an empty
  // level and not as malformed. Names are compared with their case, as "Number-Octal" shows.
  const struct {
    const char *setting;
    const char *why;
  } cases[] = {
      {"load-failed=warning",
       "load-failed is an error: add mode rejects such a file, so it "
       "cannot be set to warning"},
      {"wrong-child=off",
       "wrong-child is an error: add mode rejects such a file, so it cannot "
       "be set to off"},
      {"no-such-code=off", "unknown code: no-such-code (see --help for the list)"},
      {"number-octal=fatal", "unknown level for number-octal: \"fatal\" (error, warning or off)"},
      {"number-octal=", "unknown level for number-octal: \"\" (error, warning or off)"},
      {"Number-Octal=off", "unknown code: Number-Octal (see --help for the list)"},
      {"number-octal", "expected CODE=error|warning|off, found \"number-octal\""},
  };
  for (const auto &c : cases) {
    // A new policy for each row keeps the rows independent of their order.
    SeverityPolicy policy;
    std::string why;
    EXPECT_FALSE(policy.set(c.setting, &why)) << c.setting;
    EXPECT_EQ(why, c.why) << c.setting;
  }
}

}  // namespace
