// What the validator says of value texts: one table of texts with the code
// and the reading add mode's builder would register.
#include "validate/number_check.h"

#include <gtest/gtest.h>

#include "problems/problems.h"

namespace {

// One row of either table. A row with a code also needs a reading, because the loops append it to
// a std::string, which must not be given NULL. The double table fills in boolean only to keep the
// shape; its loop does not read it.
struct Case {
  const char *text;
  bool boolean;
  const char *code;     // NULL when the text reads as written
  const char *reading;  // what the message says it reads as
};

// The cases read a finding only after ASSERT_TRUE(found), which returns from
// the test when it fails; clang-tidy's optional check does not know that.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
TEST(NumberCheck, IntegerAndBooleanTexts) {
  // Nine digits pass without the parser, so 999999999 and 1000000000 sit on either side of that
  // shortcut. A text that is not whole is reported as such before its range is looked at:
  // 12345678901x reads as 12345678901, which less three times 4294967296 is -539222987. Past 64
  // bits the parser stops at its limit, whose low 32 bits give -1 for the largest value and 0 for
  // the smallest. 010 is 8 in octal but 10 in decimal, so it is reported, while 007 is 7 in both.
  const Case cases[] = {
      {"0", false, nullptr, nullptr},
      {"-12", false, nullptr, nullptr},
      {"+7", false, nullptr, nullptr},
      {"0x7fffffff", false, nullptr, nullptr},
      {"-0X10", false, nullptr, nullptr},
      {"-2147483648", false, nullptr, nullptr},
      {"2147483647", false, nullptr, nullptr},
      {"007", false, nullptr, nullptr},  // octal, but the same number
      {"00", false, nullptr, nullptr},
      {"-0", false, nullptr, nullptr},
      {"999999999", false, nullptr, nullptr},
      {"-999999999", false, nullptr, nullptr},
      {"1000000000", false, nullptr, nullptr},
      {"+2147483647", false, nullptr, nullptr},
      {"", false, "number-not-whole", "0"},
      {"+", false, "number-not-whole", "0"},
      {"--1", false, "number-not-whole", "0"},
      {"1-", false, "number-not-whole", "1"},
      {" 1", false, nullptr, nullptr},  // the parser skips leading white space
      {"12345678901x", false, "number-not-whole", "-539222987"},
      {"+2147483648", false, "number-out-of-range", "-2147483648"},
      {"00000000010", false, "number-octal", "8"},
      {"12abc", false, "number-not-whole", "12"},
      {"abc", false, "number-not-whole", "0"},
      {"1.5", false, "number-not-whole", "1"},
      {"1 2", false, "number-not-whole", "1"},
      {"-", false, "number-not-whole", "0"},
      {"0x", false, "number-not-whole", "0"},
      {"0xg", false, "number-not-whole", "0"},
      {"08", false, "number-not-whole", "0"},
      {"2147483648", false, "number-out-of-range", "-2147483648"},
      {"-2147483649", false, "number-out-of-range", "2147483647"},
      {"4294967297", false, "number-out-of-range", "1"},
      {"0xffffffff", false, "number-out-of-range", "-1"},
      {"99999999999999999999", false, "number-out-of-range", "-1"},
      {"-99999999999999999999", false, "number-out-of-range", "0"},
      {"010", false, "number-octal", "8"},
      {"-017", false, "number-octal", "-15"},
      {"0", true, nullptr, nullptr},
      {"1", true, nullptr, nullptr},
      {"true", true, "boolean-not-0-or-1", "0 (false)"},
      {"false", true, "boolean-not-0-or-1", "0 (false)"},
      {"01", true, "boolean-not-0-or-1", "1 (true)"},
      {"0x1", true, "boolean-not-0-or-1", "1 (true)"},
      {"4294967297", true, "boolean-not-0-or-1", "1 (true)"},
      {"2", true, "boolean-not-0-or-1", "2 (neither 0 nor 1)"},
      {"-1", true, "boolean-not-0-or-1", "-1 (neither 0 nor 1)"},
  };
  for (const Case &c : cases) {
    std::optional<NumberFinding> found = check_integer_text(c.text, c.boolean);
    if (c.code == nullptr) {
      // The message is streamed only when the expectation fails, which is when there is a finding
      // to read it from.
      EXPECT_FALSE(found) << c.text << ": " << found->message;
      continue;
    }
    // A row without its finding ends the whole test, so the rows after it are not tried.
    ASSERT_TRUE(found) << c.text;
    EXPECT_STREQ(code_info(found->code).name, c.code) << c.text;
    // The words before the reading keep a short one from matching the end of a longer number: 8
    // would otherwise also accept 18.
    const std::string tail = std::string(": it reads as ") + c.reading;
    EXPECT_TRUE(found->message.ends_with(tail)) << c.text << ": " << found->message;
    // quoted() escapes quotes, backslashes and control characters, so a row with one of these
    // would not be found in the message as it is written here.
    EXPECT_NE(found->message.find(std::string("\"") + c.text + "\""), std::string::npos)
        << found->message;
  }
}

TEST(NumberCheck, DoubleTexts) {
  // 123456789012345 has the fifteen digits that pass without the parser; longer texts and those
  // with an exponent go through it. 1e-999 reads as 0 though it has the digit 1, so it is out of
  // range, while 0e-999 has only zeros before its exponent and passes. 0x1p-1074 is the smallest
  // subnormal and stays itself; 0x1p-1080 falls to 0. Doubles near 12345678901234567.5 are 2
  // apart, hence the reading that ends in 568.
  const Case cases[] = {
      {"2.5", false, nullptr, nullptr},
      {"-1e3", false, nullptr, nullptr},
      {"0x1p4", false, nullptr, nullptr},
      {"inf", false, nullptr, nullptr},
      {"nan", false, nullptr, nullptr},
      {".5", false, nullptr, nullptr},
      {"5.", false, nullptr, nullptr},
      {"-.5", false, nullptr, nullptr},
      {"+2.25", false, nullptr, nullptr},
      {"-0", false, nullptr, nullptr},
      {"007.50", false, nullptr, nullptr},
      {"123456789012345", false, nullptr, nullptr},
      {"0.00000000000001", false, nullptr, nullptr},
      {"1234567890123456789.5", false, nullptr, nullptr},
      {"0.000000000000000000001", false, nullptr, nullptr},
      {"", false, "double-not-whole", "0"},
      {".", false, "double-not-whole", "0"},
      {"-", false, "double-not-whole", "0"},
      {"+-1", false, "double-not-whole", "0"},
      {"1.2.3", false, "double-not-whole", "1.2"},
      {"1 .5", false, "double-not-whole", "1"},
      {"12345678901234567.5x", false, "double-not-whole", "12345678901234568"},
      {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       false, "double-out-of-range", "0"},
      {"1,5", false, "double-not-whole", "1"},
      {"2.5kg", false, "double-not-whole", "2.5"},
      {"abc", false, "double-not-whole", "0"},
      {"1e999", false, "double-out-of-range", "inf"},
      {"-1e999", false, "double-out-of-range", "-inf"},
      {"1e-999", false, "double-out-of-range", "0"},
      {"-0.5e-400", false, "double-out-of-range", "-0"},
      {"0x1p-1080", false, "double-out-of-range", "0"},
      {"0x1p1024", false, "double-out-of-range", "inf"},
      // Subnormal numbers read as themselves, however near to the end.
      {"4.9e-324", false, nullptr, nullptr},
      {"2.2e-310", false, nullptr, nullptr},
      {"0x1p-1074", false, nullptr, nullptr},
      {"-1e-320", false, nullptr, nullptr},
      // A zero with a large exponent is zero as written.
      {"0e-999", false, nullptr, nullptr},
      {"0.000e999", false, nullptr, nullptr},
      {"0x0p-9999", false, nullptr, nullptr},
      {"infinity", false, nullptr, nullptr},
      {"1.7976931348623157e308", false, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    std::optional<NumberFinding> found = check_double_text(c.text);
    if (c.code == nullptr) {
      // As above, the finding is read only on failure, so a row that rightly has none never
      // dereferences it.
      EXPECT_FALSE(found) << c.text << ": " << found->message;
      continue;
    }
    ASSERT_TRUE(found) << c.text;
    EXPECT_STREQ(code_info(found->code).name, c.code) << c.text;
    // The reading is compared as text, and g_ascii_dtostr writes up to 17 significant digits. The
    // values here come out short, but a row such as 0.1kg would have to expect
    // 0.10000000000000001.
    EXPECT_TRUE(found->message.ends_with(std::string(": it reads as ") + c.reading))
        << c.text << ": " << found->message;
  }
}
// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
