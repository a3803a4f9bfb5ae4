// Plain text in Markdown: what CommonMark would read as markup is escaped,
// so that every explanation renders as --explain prints it.
#include "validate/lsp/markdown.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "problems/problems.h"
#include "validate/explain.h"

namespace {

// What a CommonMark renderer shows of text that is all escapes and
// paragraphs: each backslash before ASCII punctuation goes, as does the
// backslash of a hard line break, and "&#32;" is a space.
std::string rendered(const std::string &markdown) {
  std::string out;
  for (std::size_t i = 0; i < markdown.size(); ++i) {
    if (markdown[i] == '\\' && i + 1 < markdown.size() &&
        (g_ascii_ispunct(markdown[i + 1]) || markdown[i + 1] == '\n')) {
      out += markdown[++i];
    } else if (markdown.compare(i, 5, "&#32;") == 0) {
      out += ' ';
      i += 4;
    } else {
      out += markdown[i];
    }
  }
  return out;
}

TEST(Markdown, EscapesWhatWouldBeMarkup) {
  const struct {
    std::string text, markdown;
  } cases[] = {
      {"plain words, as they are.", "plain words, as they are."},
      {"<!-- event-declaration-validate: ignore a,b -->",
       "\\<!-- event-declaration-validate: ignore a,b -->"},
      {"a_b *c* `d` [e](f) \\ & ~g~ |h|",
       "a\\_b \\*c\\* \\`d\\` \\[e\\](f) \\\\ \\& \\~g\\~ \\|h\\|"},
      {"# no heading\n\n- no list\n\n+ none\n\n> no quote\n\n= no rule",
       "\\# no heading\n\n\\- no list\n\n\\+ none\n\n\\> no quote\n\n\\= no rule"},
      {"1. no list\n\n12) none", "1\\. no list\n\n12\\) none"},
      {"in the middle: - + # > 1.", "in the middle: - + # > 1."},
      {"one line\nthe next", "one line\\\nthe next"},
      {"  indented", "&#32;&#32;indented"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(markdown_text(c.text), c.markdown) << c.text;
    EXPECT_EQ(rendered(markdown_text(c.text)), c.text);
  }
}

TEST(Markdown, EveryExplanationRendersAsItIsPrinted) {
  for (const CodeInfo &info : kCodes) {
    const std::string text = explanation(info.code);
    EXPECT_EQ(rendered(markdown_text(text)), text) << info.name;
  }
}

}  // namespace
