/*
 * Pins down, with tables of texts and expected results, how element names are matched and how
 * number texts are read, including texts that are numbers only in part. The calls under test keep
 * no state between them, so rows can be added or reordered freely. Each check in a loop prints its
 * input, so a failing row names itself.
 */
#include "declaration/declaration_format.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ValueTypeOfElement, NamesTheFourValueElementsCaseSensitively) {
  EXPECT_EQ(value_type_of_element("String"), VALUE_TYPE_STRING);
  EXPECT_EQ(value_type_of_element("Double"), VALUE_TYPE_DOUBLE);
  EXPECT_EQ(value_type_of_element("Integer"), VALUE_TYPE_INTEGER);
  EXPECT_EQ(value_type_of_element("Boolean"), VALUE_TYPE_BOOLEAN);
  // "integer" differs from a value element only in case, and "Key" and "Tag" are elements of an
  // Item that give no value type.
  for (const char *other : {"Key", "Tag", "integer", "Float", ""}) {
    EXPECT_EQ(value_type_of_element(other), VALUE_TYPE_NONE) << other;
  }
}

TEST(IsName, MatchesTheWholeNameExactly) {
  const struct {
    const char *name;
    bool is_key;
  } cases[] = {
      {"Key", true},  {"Ke", false},  {"Keys", false}, {"key", false},
      {"KEY", false}, {"Tag", false}, {"", false},     {"Key\0x", true},
  };
  // The terminator is compared too: "Keys" fails at index 3, where "Key" has its '\0', and
  // "Key\0x" matches since nothing after that '\0' is looked at.
  for (const auto &c : cases) EXPECT_EQ(is_name(c.name, kKeyElement), c.is_key) << c.name;
  EXPECT_TRUE(is_name("NiceName", kNiceNameAttribute));
  EXPECT_FALSE(is_name("NameSpace", kNiceNameAttribute));  // same first letter
}

TEST(ReadIntegerText, ReadsAsTheBuilderRegisters) {
  const struct {
    const char *text;
    gint32 value;
    bool saturated, whole;
  } cases[] = {
      {"42", 42, false, true},
      {"-7", -7, false, true},
      {"0x1F", 31, false, true},
      {"010", 8, false, true},  // leading 0: base 8
      {"12abc", 12, false, false},
      {"1.5", 1, false, false},
      {"", 0, false, false},
      {"true", 0, false, false},
      {"4294967297", 1, false, true},  // the low 32 bits
      {"2147483648", G_MININT32, false, true},
      {"99999999999999999999", -1, true, true},  // saturated to G_MAXINT64
      {"-99999999999999999999", 0, true, true},  // saturated to G_MININT64
  };
  // The saturated rows follow from the cut to 32 bits: the low half of G_MAXINT64 is all ones,
  // which is -1, and that of G_MININT64 is all zeros.
  for (const auto &c : cases) {
    const IntegerReading reading = read_integer_text(c.text);
    EXPECT_EQ(reading.value, c.value) << c.text;
    EXPECT_EQ(reading.saturated, c.saturated) << c.text;
    EXPECT_EQ(reading.whole, c.whole) << c.text;
  }
  // The 64-bit number survives beside the registered value, which is 1 here.
  EXPECT_EQ(read_integer_text("4294967297").parsed, G_GINT64_CONSTANT(4294967297));
}

TEST(ReadDoubleText, ReadsCNotationWithAPointWhateverTheLocale) {
  const struct {
    const char *text;
    double value;
    bool out_of_range, whole;
  } cases[] = {
      {"1.5", 1.5, false, true},   {"2e3", 2000, false, true}, {"0x1p4", 16, false, true},
      {"1,5", 1, false, false},    {"", 0, false, false},      {"abc", 0, false, false},
      {"1.5 ", 1.5, false, false},
  };
  // "1,5" stops at the comma, giving 1 with |whole| false; a trailing blank clears |whole| as
  // well, though the value is complete.
  for (const auto &c : cases) {
    const DoubleReading reading = read_double_text(c.text);
    EXPECT_EQ(reading.value, c.value) << c.text;
    EXPECT_EQ(reading.out_of_range, c.out_of_range) << c.text;
    EXPECT_EQ(reading.whole, c.whole) << c.text;
  }
  // Overflow gives infinity, yet |whole| stays true: the text is well formed, only its number is
  // too large.
  const DoubleReading huge = read_double_text("1e999");
  EXPECT_TRUE(std::isinf(huge.value));
  EXPECT_TRUE(huge.out_of_range);
  EXPECT_TRUE(huge.whole);
}
