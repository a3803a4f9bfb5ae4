// Texts from files made fit for messages and for JSON.
#include <gtest/gtest.h>

#include "validate/output.h"
#include "validate/quote.h"
#include "validate/sarif_output.h"

namespace {

TEST(JsonString, EscapesWhatJsonNeedsAndReplacesBytesThatAreNotUtf8) {
  const struct {
    std::string text, json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {"\x01\x1f", "\"\\u0001\\u001F\""},
      {"größe €💡", "\"größe €💡\""},
      {"bad\xff", "\"bad\\uFFFD\""},
      {"\xc3", "\"\\uFFFD\""},                        // a character cut short
      {"\xc3\xc3\xa4", "\"\\uFFFDä\""},               // resumes at the next whole one
      {"\xed\xa0\x80", "\"\\uFFFD\\uFFFD\\uFFFD\""},  // a surrogate is no character
      {"", "\"\""},
  };
  for (const auto &c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

TEST(TextPath, KeepsADiagnosticOnOneLine) {
  EXPECT_EQ(text_path("events/lamp.xml"), "events/lamp.xml");
  EXPECT_EQ(text_path("a\nb\tc\rd"), "a\\nb\\tc\\rd");
  EXPECT_EQ(text_path(std::string("\x01\x1f\x7f", 3)), "\\x01\\x1F\\x7F");
  // Other bytes stay as they are, for the editor to open the file.
  EXPECT_EQ(text_path("gr\xc3\xb6\xc3\x9f"
                      "e \xff\"q\"\\"),
            "gr\xc3\xb6\xc3\x9f"
            "e \xff\"q\"\\");
}

TEST(SarifUri, RelativeAsGivenAbsoluteAsFileUriAndPercentEncoded) {
  const struct {
    std::string path, uri;
  } cases[] = {
      {"events/lamp.xml", "events/lamp.xml"},
      {"./events/../events/lamp-1_2~.xml", "./events/../events/lamp-1_2~.xml"},
      {"/usr/share/lamp.xml", "file:///usr/share/lamp.xml"},
      {"a b#c?d%e.xml", "a%20b%23c%3Fd%25e.xml"},
      {"x:y.xml", "x%3Ay.xml"},  // not a scheme
      {"caf\xc3\xa9.xml", "caf%C3%A9.xml"},
      {"bad\xff\n.xml", "bad%FF%0A.xml"},
  };
  for (const auto &c : cases) EXPECT_EQ(sarif_uri(c.path), c.uri) << c.path;
  EXPECT_EQ(rule_name("number-octal"), "NumberOctal");
  EXPECT_EQ(rule_name("boolean-not-0-or-1"), "BooleanNot0Or1");
}

TEST(Quoted, KeepsAMessageOnOneLine) {
  EXPECT_EQ(quoted("lamp"), "\"lamp\"");
  EXPECT_EQ(quoted("a\nb\t\"c\"\\"), "\"a\\nb\\t\\\"c\\\"\\\\\"");
  EXPECT_EQ(quoted("\x01\x7f"), "\"\\x01\\x7F\"");
  EXPECT_EQ(quoted("abcdef", 3), "\"abc...\"");
  EXPECT_EQ(quoted("abc", 3), "\"abc\"");
  // A cut never splits a character.
  EXPECT_EQ(quoted("ab\xc3\xa4z", 3), "\"ab\xc3\xa4...\"");
}

}  // namespace
