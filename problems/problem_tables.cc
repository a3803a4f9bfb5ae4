/*
 * Builds the journal catalog and the generated parts of the docs from the tables of problem texts.
 * Small helpers cut text at a separator and join it again, and the Markdown and roff escapes are
 * built on them. The generators walk the tables in order and append to one string. Callers get the
 * catalog as text, and the other sections as a list that pairs a file and a section name with the
 * function that makes the text.
 */
#include "problems/problem_tables.h"

#include <string_view>

#include "problems/problem_texts.h"

namespace {

// Lines of the catalog are filled up to this width.
constexpr std::size_t kCatalogWidth = 78;

// The pieces are views into the text, which must outlive them. There is always at least one piece,
// and neighbouring separators give empty ones. The separator must not be empty, or the loop would
// not advance.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + separator.size());
  }
}

// |paragraph| in lines of at most |width| columns, broken between words.
std::string filled(std::string_view paragraph, std::size_t width) {
  std::string out;
  std::size_t line = 0;
  for (std::string_view word : split(paragraph, " ")) {
    // The 1 is the space before the word: at width 78 a line of 70 still takes a word of 7 but not
    // one of 8. Lengths are in bytes, and a word longer than the width is kept whole on its own
    // line.
    if (line > 0 && line + 1 + word.size() > width) {
      out += '\n';
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += word.size();
  }
  return out;
}

// Works in one pass, so text that was put in is not searched again.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::vector<std::string_view> pieces = split(text, from);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += to;
    out += pieces[i];
  }
  return out;
}

// A format as the docs show it: each argument as |argument|, without the line
// feed that ends some lines.
std::string shown_format(std::string_view format, std::string_view argument = "…") {
  if (!format.empty() && format.back() == '\n') format.remove_suffix(1);
  return replaced(replaced(format, "%s", argument), "%u", argument);
}

// @FIELD@ as the field's name in code.
std::string markdown_fields(std::string_view text) {
  std::string out;
  std::vector<std::string_view> pieces = split(text, "@");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Splitting at '@' puts field names at the odd indexes: "see @Key@ here" gives "see ", "Key"
    // and " here".
    if (i % 2 == 1) {
      out += '`';
      out += pieces[i];
      out += '`';
    } else {
      out += pieces[i];
    }
  }
  return out;
}

// Paragraphs on one table row.
std::string one_line(std::string_view text) {
  return replaced(text, "\n\n", " ");
}

// Text for Markdown: an element such as <Key> is shown, not taken for HTML.
std::string markdown_text(std::string_view text) {
  // Ampersands go first; in the other order the one in "&lt;" would be escaped again and readers
  // would see the escape.
  return markdown_fields(replaced(replaced(text, "&", "&amp;"), "<", "&lt;"));
}

std::string markdown_cell(std::string_view text) {
  // A blank line or a bare '|' would end the row or the cell, so paragraphs are joined and pipes
  // escaped.
  return replaced(markdown_text(one_line(text)), "|", "\\|");
}

std::string log_lines_markdown() {
  std::string out =
      "| line | `MESSAGE_ID` | meaning | what to do |\n"
      "|---|---|---|---|\n";
  for (const LineText &line : kLineTexts) {
    out += "| `" + shown_format(line.format) + "` | `" + line.message_id + "` | " +
           markdown_cell(line.meaning) + " | " + markdown_cell(line.action) + " |\n";
  }
  return out;
}

std::string codes_markdown() {
  std::string out =
      "| code | severity | meaning |\n"
      "|---|---|---|\n";
  for (const CodeInfo &code : kCodes) {
    out += std::string("| [`") + code.name + "`](#" + code.name + ") | " + level_name(code.level) +
           " | " + markdown_cell(code_text(code.code).meaning) + " |\n";
  }
  // A second pass adds one section per code below the table, under the heading that the table's
  // links point to.
  for (const CodeInfo &code : kCodes) {
    const CodeText &text = code_text(code.code);
    out += std::string("\n### ") + code.name + "\n\n";
    out += std::string("A") + (code.level == Level::kError ? "n error" : " warning");
    if (code.level == Level::kWarning) {
      // Introduces the first message with a colon and each further one with "or", so a warning
      // with two messages lists both in one sentence. A warning without messages ends right after
      // the word.
      const char *separator = ": `";
      for (const MessageText &message : kMessageTexts) {
        if (message.code != code.code) continue;
        out += separator + shown_format(message.format) + "`";
        separator = ", or `";
      }
    } else if (code.code == Code::kLoadFailed) {
      out += ": the XML parser's or the system's reason (add mode logs `" +
             shown_format(text.format) + "`)";
    } else {
      out += ": `" + shown_format(text.format) + "`, the line add mode logs";
    }
    out += ".\n\n" + markdown_text(text.meaning) + "\n\n";
    out += "On the device: " + markdown_text(text.device) + "\n\n";
    out += "Fix: " + markdown_text(text.fix) + "\n";
  }
  return out;
}

// Text for a roff input line of its own.
std::string roff_text(std::string_view text) {
  // Backslashes go first, because the replacement for quotes brings in a backslash of its own that
  // must stay as it is.
  std::string out = replaced(replaced(text, "\\", "\\e"), "\"", "\\(dq");
  // A line that starts with '.' or an apostrophe would be taken as a roff request. The zero-width
  // \& in front makes it text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Paragraphs as roff lines, fields in bold.
std::string roff_paragraphs(std::string_view text) {
  std::string out;
  std::vector<std::string_view> paragraphs = split(text, "\n\n");
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out += ".sp\n";
    std::string line = roff_text(paragraphs[i]);
    std::vector<std::string_view> pieces = split(line, "@");
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      // The font changes are added after the escaping, which would otherwise turn their
      // backslashes into printed ones.
      if (p % 2 == 1) out += "\\fB";
      out += pieces[p];
      if (p % 2 == 1) out += "\\fR";
    }
    out += '\n';
  }
  return out;
}

std::string log_lines_roff() {
  std::string out;
  for (const LineText &line : kLineTexts) {
    // Man pages keep to ASCII.
    out += ".TP\n.B \"" + roff_text(shown_format(line.format, "...")) + "\"\n";
    // RB alternates roman and bold without spaces between its arguments, so the id appears bold
    // within plain parentheses.
    out += std::string(".RB ( ") + line.message_id + " )\n.br\n";
    out += roff_paragraphs(line.meaning);
    out += ".br\n" + roff_paragraphs(line.action);
  }
  return out;
}

std::string codes_roff() {
  std::string out;
  for (const CodeInfo &code : kCodes) {
    const CodeText &text = code_text(code.code);
    // The quotes keep the space and the level together as one roman argument after the bold name.
    out += std::string(".TP\n.BR ") + code.name + " \" (" + level_name(code.level) + ")\"\n";
    out += roff_paragraphs(text.meaning);
    out += ".br\nOn the device: " + roff_paragraphs(text.device);
    out += ".br\nFix: " + roff_paragraphs(text.fix);
  }
  return out;
}

}  // namespace

std::string catalog_text() {
  std::string out =
      "# What each line of event-declaration-handler means and how to fix it, shown by\n"
      "# \"journalctl -x\". The ids are those the tool sends as MESSAGE_ID.\n"
      "# Made from problems/problems.def: edit that, then build the target\n"
      "# update-docs.\n";
  for (const LineText &line : kLineTexts) {
    // Each entry opens with the id, by which journalctl finds the text for a logged message.
    out += std::string("\n-- ") + line.message_id + "\n";
    out += std::string("Subject: ") + line.subject + "\n";
    out += "Defined-By: event-declaration-handler\n";
    out += "Support: man:event-declaration-handler(1)\n";
    // The line feed before the first paragraph also makes the blank line that separates the header
    // fields from the text.
    for (std::string_view paragraph : split(line.meaning, "\n\n")) {
      out += "\n" + filled(paragraph, kCatalogWidth) + "\n";
    }
    // The label is joined on before filling, so it counts towards the width of the first line.
    out += "\n" + filled(std::string("What to do: ") + line.action, kCatalogWidth) + "\n";
  }
  return out;
}

const std::vector<GeneratedSection> &generated_sections() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. The entries name the generators without calling them, so no text is made here.
  static const std::vector<GeneratedSection> pieces = {
      {"doc/operating.md", "log-lines", log_lines_markdown},
      {"doc/declaration-files.md", "codes", codes_markdown},
      {"doc/event-declaration-handler.1.in", "log-lines", log_lines_roff},
      {"doc/event-declaration-validate.1.in", "codes", codes_roff},
  };
  return pieces;
}
