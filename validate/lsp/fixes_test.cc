// The quick fixes: for each warning the edits proposed, as texts, and that
// the text they make has the warning gone and nothing else changed.
#include "validate/lsp/fixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validate/file_check.h"

namespace {

// The original text and the edited ones all go through here, so they share one file name and one
// default policy, and a difference that fix_holds finds comes from the text itself.
FileDiagnostics diagnostics_of(const std::string &text) {
  FileDiagnostics file = check_file("a.xml", "a.xml", &text);
  settle(&file, SeverityPolicy());
  return file;
}

// Holds the whole text a fix leads to, not its edits, so a case stays true however the edits are
// cut up. The defaulted comparison covers title, text and preferred, and EXPECT_EQ on two vectors
// of these rests on it.
struct Proposed {
  std::string title;
  std::string text;  // the text the fix makes
  bool preferred;
  bool operator==(const Proposed &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Proposed. Without it a failed comparison would not print readably.
void PrintTo(const Proposed &p, std::ostream *out) {
  *out << p.title << (p.preferred ? " (preferred)" : "") << ": " << p.text;
}

// The fixes offered for the first diagnostic of |code| in |text|, with what
// each makes: those that hold, as the server offers them.
std::vector<Proposed> fixes_of(const std::string &text, Code code) {
  const FileDiagnostics file = diagnostics_of(text);
  const TextLines lines(text);
  for (const Diagnostic &d : file.diagnostics) {
    if (d.code != code) continue;
    std::vector<Proposed> proposed;
    // Each candidate is tried alone on the original text, never on top of an earlier one, since
    // its byte offsets refer to |text|. One that fails the second check is left out silently, so
    // the result lists what survives, in the order proposed.
    for (const Fix &fix : candidate_fixes(d, text, lines)) {
      const std::string edited_text = edited(text, fix.edits);
      if (fix_holds(file, d, diagnostics_of(edited_text)))
        proposed.push_back({fix.title, edited_text, fix.preferred});
    }
    return proposed;
  }
  // Without this, a case naming the wrong code would look like a warning that has no fixes.
  // ADD_FAILURE also works in a function that returns a value, where the ASSERT macros do not
  // compile.
  ADD_FAILURE() << "no " << code_info(code).name << " in " << text;
  return {};
}

// |inside| brings its own indentation and final newline, because the closing Item tag's line is
// put straight after it.
std::string item(const std::string &inside) {
  return "<Declaration>\n  <Item>\n    <Key>k</Key>\n" + inside + "  </Item>\n</Declaration>\n";
}

const char kIgnore[] = "<!-- event-declaration-validate: ignore ";

// "Ignore CODE here" in an Item: |before| the comment, and after it the rest
// of the Item's lines (|after|, from the end of the comment's line).
Proposed ignored(const std::string &code, const std::string &before, const std::string &after) {
  // |after| begins right behind the comment's closing mark, so it also says what parts comment and
  // element: a newline and indentation for an element on its own line, a single space for one that
  // shares its line. Ignoring is never the preferred fix, hence the fixed false.
  return {"Ignore " + code + " here", item(before + kIgnore + code + " -->" + after), false};
}

// Each row compares the complete list, so an extra fix, a missing one or another order fails just
// as a wrong text does. In the octal row, -0050 has two readings: its digits taken as decimal give
// -50, and in base eight they give 5 * 8 = 40, so -40. Neither is certain, so neither is
// preferred, while true, false and the decimal comma have one reading each.
TEST(Fixes, EachWarningsFixesMakeTheTextsTheyShould) {
  // The rows on removal pin down the whitespace too. A repeated Tag alone on its line takes the
  // indentation and newline with it, and from "no-item, duplicate-tag" the first code goes with
  // the comma and the space after it. The last row expects the new comment's line to end in CR LF,
  // like its neighbours.
  const struct {
    std::string name;
    std::string text;
    Code code;
    std::vector<Proposed> fixes;
  } cases[] = {
      {"true is 1",
       item("    <Boolean>true</Boolean>\n"),
       Code::kBooleanNot0Or1,
       {{"Write 1 for \"true\"", item("    <Boolean>1</Boolean>\n"), true},
        ignored("boolean-not-0-or-1", "    ", "\n    <Boolean>true</Boolean>\n")}},
      {"false is 0",
       item("    <Boolean> false </Boolean>\n"),
       Code::kBooleanNot0Or1,
       {{"Write 0 for \"false\"", item("    <Boolean>0</Boolean>\n"), true},
        ignored("boolean-not-0-or-1", "    ", "\n    <Boolean> false </Boolean>\n")}},
      {"another word: both readings",
       item("    <Boolean>yes</Boolean>\n"),
       Code::kBooleanNot0Or1,
       {{"Write 0 (as add mode reads it now)", item("    <Boolean>0</Boolean>\n"), false},
        {"Write 1", item("    <Boolean>1</Boolean>\n"), false},
        ignored("boolean-not-0-or-1", "    ", "\n    <Boolean>yes</Boolean>\n")}},
      {"a number that reads as 1",
       item("    <Boolean>01</Boolean>\n"),
       Code::kBooleanNot0Or1,
       {{"Write 0", item("    <Boolean>0</Boolean>\n"), false},
        {"Write 1 (as add mode reads it now)", item("    <Boolean>1</Boolean>\n"), false},
        ignored("boolean-not-0-or-1", "    ", "\n    <Boolean>01</Boolean>\n")}},
      {"octal: as written, or as read",
       item("    <Integer>-0050</Integer>\n"),
       Code::kNumberOctal,
       {{"Write -50 (as written, in decimal)", item("    <Integer>-50</Integer>\n"), false},
        {"Write -40 (as add mode reads it now)", item("    <Integer>-40</Integer>\n"), false},
        ignored("number-octal", "    ", "\n    <Integer>-0050</Integer>\n")}},
      {"a decimal comma",
       item("    <Double>2,5</Double>\n"),
       Code::kDoubleNotWhole,
       {{"Write 2.5 (a decimal point for the comma)", item("    <Double>2.5</Double>\n"), true},
        ignored("double-not-whole", "    ", "\n    <Double>2,5</Double>\n")}},
      {"no comma: no point either",
       item("    <Double>2x</Double>\n"),
       Code::kDoubleNotWhole,
       {ignored("double-not-whole", "    ", "\n    <Double>2x</Double>\n")}},
      {"a repeated tag on its own line goes with its line",
       item("    <Tag>a</Tag>\n    <Tag>a</Tag>\n"),
       Code::kDuplicateTag,
       {{"Remove the repeated Tag", item("    <Tag>a</Tag>\n"), true},
        ignored("duplicate-tag", "    <Tag>a</Tag>\n    ", "\n    <Tag>a</Tag>\n")}},
      {"a repeated tag beside others goes alone",
       item("    <Tag>a</Tag><Tag>a</Tag><Tag>b</Tag>\n"),
       Code::kDuplicateTag,
       {{"Remove the repeated Tag", item("    <Tag>a</Tag><Tag>b</Tag>\n"), true},
        ignored("duplicate-tag", "    <Tag>a</Tag>", " <Tag>a</Tag><Tag>b</Tag>\n")}},
      {"ignore: added to the suppression before the element",
       item(std::string("    <Tag>a</Tag>\n    ") + kIgnore + "no-item -->\n    <Tag>a</Tag>\n"),
       Code::kDuplicateTag,
       {{"Remove the repeated Tag",
         item(std::string("    <Tag>a</Tag>\n    ") + kIgnore + "no-item -->\n"), true},
        {"Ignore duplicate-tag here",
         item(std::string("    <Tag>a</Tag>\n    ") + kIgnore +
              "no-item,duplicate-tag -->\n    <Tag>a</Tag>\n"),
         false}}},
      // The comment's removal would take the other code's warning too, which
      // is something else: not offered.
      {"an unused code of two: it alone",
       "<Declaration>\n  " + std::string(kIgnore) +
           "no-item, duplicate-tag -->\n  <Item><Key>k</Key></Item>\n</Declaration>\n",
       Code::kUnusedSuppression,
       {{"Remove no-item from the suppression",
         "<Declaration>\n  " + std::string(kIgnore) +
             "duplicate-tag -->\n  <Item><Key>k</Key></Item>\n</Declaration>\n",
         false}}},
      {"the last code goes with the comma before it",
       "<Declaration>\n  " + std::string(kIgnore) +
           "no-item,bogus -->\n  <Item><Key>k</Key></Item>\n</Declaration>\n",
       Code::kUnusedSuppression,
       {{"Remove no-item from the suppression",
         "<Declaration>\n  " + std::string(kIgnore) +
             "bogus -->\n  <Item><Key>k</Key></Item>\n</Declaration>\n",
         false}}},
      {"the only code: it goes with its comment, on a line of its own",
       "<Declaration>\n  " + std::string(kIgnore) +
           "no-item -->\n  <Item><Key>k</Key></Item>\n</Declaration>\n",
       Code::kUnusedSuppression,
       {{"Remove the suppression comment",
         "<Declaration>\n  <Item><Key>k</Key></Item>\n</Declaration>\n", false}}},
      {"the only code, the comment beside other markup",
       "<Declaration>" + std::string(kIgnore) +
           "no-item --><Item><Key>k</Key></Item></Declaration>",
       Code::kUnusedSuppression,
       {{"Remove the suppression comment", "<Declaration><Item><Key>k</Key></Item></Declaration>",
         false}}},
      {"the file as a whole: before the root, in its line ends",
       "<?xml version=\"1.0\"?>\r\n<Declaration/>\r\n",
       Code::kNoItem,
       {{"Ignore no-item here",
         "<?xml version=\"1.0\"?>\r\n" + std::string(kIgnore) + "no-item -->\r\n<Declaration/>\r\n",
         false}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixes_of(c.text, c.code), c.fixes);
  }
}

// Asks candidate_fixes directly and not through fixes_of, so an empty list means that nothing was
// proposed, not that proposals were tried and dropped.
TEST(Fixes, ErrorsHaveNone) {
  const std::string text = item("    <Tag/>\n");
  const FileDiagnostics file = diagnostics_of(text);
  // Has to end the test when it fails, as the next line takes element 0.
  ASSERT_EQ(file.diagnostics.size(), 1u);
  EXPECT_TRUE(candidate_fixes(file.diagnostics[0], text, TextLines(text)).empty());
}

// Gives fix_holds edited texts written by hand, which tests its verdict apart from
// candidate_fixes. The text has two warnings, the Boolean's first and the repeated Tag's second,
// and each check has the first as its target.
TEST(Fixes, AFixHoldsWhenItsWarningAloneGoes) {
  const std::string text = item("    <Boolean>yes</Boolean>\n    <Tag>a</Tag><Tag>a</Tag>\n");
  const FileDiagnostics before = diagnostics_of(text);
  ASSERT_EQ(before.diagnostics.size(), 2u);
  const Diagnostic &boolean = before.diagnostics[0];
  EXPECT_TRUE(
      fix_holds(before, boolean,
                diagnostics_of(item("    <Boolean>1</Boolean>\n    <Tag>a</Tag><Tag>a</Tag>\n"))));
  // Another warning gone too, a new one, the verdict changed, or the warning
  // still there: no.
  EXPECT_FALSE(fix_holds(before, boolean, diagnostics_of(item("    <Boolean>1</Boolean>\n"))));
  EXPECT_FALSE(
      fix_holds(before, boolean,
                diagnostics_of(
                    item("    <Boolean>1</Boolean>\n    <Tag>a</Tag><Tag>a</Tag><Tag>a</Tag>\n"))));
  // The empty Tag brings an error, as in ErrorsHaveNone, on top of the repeated Tag's warning.
  EXPECT_FALSE(fix_holds(
      before, boolean,
      diagnostics_of(item("    <Boolean>1</Boolean>\n    <Tag>a</Tag><Tag>a</Tag><Tag/>\n"))));
  EXPECT_FALSE(fix_holds(before, boolean, before));
}

}  // namespace
