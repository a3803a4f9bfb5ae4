// The table of problems as the programs take it: what no message may say, and
// which code each message belongs to.
#include "problems/problem_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A message says what the tool knows. What the event system, or its stand-in
// of development hosts, makes of a file is for --explain and the docs.
TEST(Problems, NoMessageNamesTheStandIn) {
  for (const LineText &line : kLineTexts) {
    EXPECT_EQ(strstr(line.format, "stand-in"), nullptr) << line.format;
  }
  for (const MessageText &message : kMessageTexts) {
    EXPECT_EQ(strstr(message.format, "stand-in"), nullptr) << message.format;
  }
}

// Every further message is a warning's, and each warning's first message is
// its own format.
TEST(Problems, MessagesBelongToWarnings) {
  for (const MessageText &message : kMessageTexts) {
    EXPECT_EQ(code_info(message.code).level, Level::kWarning) << message.format;
  }
  for (const CodeInfo &info : kCodes) {
    if (info.level != Level::kWarning) continue;
    bool first = false;
    for (const MessageText &message : kMessageTexts) {
      if (message.code == info.code) {
        first = strcmp(message.format, code_text(info.code).format) == 0;
        break;
      }
    }
    EXPECT_TRUE(first) << info.name;
  }
}

// Each error's line is a line the tool logs, under the same name.
TEST(Problems, EveryErrorIsALine) {
  int errors = 0;
  for (const LineText &line : kLineTexts) {
    if (!line.has_code) continue;
    ++errors;
    const LineCode code = code_of(line.kind);
    ASSERT_TRUE(code.any) << line.format;
    EXPECT_STREQ(code_text(code.code).format, line.format);
  }
  for (const CodeInfo &info : kCodes) errors -= info.level == Level::kError ? 1 : 0;
  EXPECT_EQ(errors, 0);
}

}  // namespace
