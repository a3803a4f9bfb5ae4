/*
 * Works out the edits an editor can offer for one diagnostic. candidate_fixes loads the bytes
 * again, finds the element the diagnostic is about and collects the fixes for its code, then one
 * that silences the code there; an unused suppression is looked up by its comment instead. Places
 * pass from the loaded bytes to the text being edited as line and column, and become offsets only
 * through TextLines. With edited a caller can apply a candidate, and with fix_holds compare the
 * diagnostics from before and after it.
 */
#include "validate/lsp/fixes.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "declaration/declaration_format.h"
#include "validate/document_facts.h"
#include "validate/suppression.h"
#include "xml/tree_loader.h"

namespace {

// Frees the tree on whichever path candidate_fixes returns.
struct TreeOwner {
  XmlNode *root;
  ~TreeOwner() { xml_tree_free(root); }
};

const XmlNode *node_of(GList *cell) {
  return static_cast<const XmlNode *>(cell->data);
}

// The element of the tree under |root| that starts at |at|, or NULL. The walk
// keeps its own stack: nesting costs heap, not stack.
const XmlNode *element_at(const DocumentFacts &facts, const XmlNode *root, XmlPosition at) {
  std::vector<const XmlNode *> todo{root};
  while (!todo.empty()) {
    const XmlNode *node = todo.back();
    todo.pop_back();
    if (facts.position(DocumentFacts::of(node).start) == at) return node;
    // The order of the visit does not matter, as no two elements start at the same place.
    for (GList *c = node->children; c != nullptr; c = c->next) todo.push_back(node_of(c));
  }
  return nullptr;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The bytes from |from| to |to|, and when nothing but blanks stands beside
// them on their lines, those lines whole with their line end: a deletion
// leaves no empty line behind.
TextEdit deletion(const TextLines &lines, gsize from, gsize to) {
  const std::string_view text = lines.text();
  const gsize start = lines.line_start(from);
  const gsize end = lines.line_end(to);
  // An empty range counts as blank, so an element that fills its line is alone too. In "  <b/>\n"
  // the range 2 to 6 grows to 0 to 7 and takes the line end along; in "<a><b/></a>" the range of b
  // stays as it is.
  const bool alone = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                                 text.begin() + static_cast<std::ptrdiff_t>(from), is_blank) &&
                     std::all_of(text.begin() + static_cast<std::ptrdiff_t>(to),
                                 text.begin() + static_cast<std::ptrdiff_t>(end), is_blank);
  if (alone) return {start, lines.next_line_start(to), ""};
  return {from, to, ""};
}

TextEdit replacement(const TextLines &lines, XmlSpan span, std::string text) {
  return {lines.offset_of(span.from), lines.offset_of(span.to), std::move(text)};
}

// The body of a value element replaced by |text|.
Fix body_fix(const TextLines &lines, XmlSpan body, std::string title, std::string text,
             bool preferred) {
  return {std::move(title), {replacement(lines, body, std::move(text))}, preferred};
}

// Marks the choice that keeps the value add mode already gets, so that the user can tell it from
// one that changes the meaning.
std::string now_reads(const std::string &text, bool reads) {
  return reads ? text + " (as add mode reads it now)" : text;
}

// The fixes of the value element |value|, whose text stands at |text|.
void boolean_fixes(const XmlNode *value, XmlSpan text_span, const TextLines &lines,
                   std::vector<Fix> *fixes) {
  const std::string body = value->body != nullptr ? value->body : "";
  // These words leave no doubt about the digit, so there is one fix and it is preferred.
  if (body == "true" || body == "false") {
    const std::string digit = body == "true" ? "1" : "0";
    fixes->push_back(
        body_fix(lines, text_span, "Write " + digit + " for \"" + body + "\"", digit, true));
    return;
  }
  // Another word: both readings, neither preferred.
  const gint32 reading = read_integer_text(body.c_str()).value;
  // A reading other than 0 or 1 matches neither digit, and then neither title carries the note.
  for (const gint32 digit : {0, 1}) {
    const std::string text = std::to_string(digit);
    fixes->push_back(
        body_fix(lines, text_span, "Write " + now_reads(text, reading == digit), text, false));
  }
}

// Leading zeros leave two meanings open: the digits as someone wrote them, and the value add mode
// reads from them. Both are offered in decimal and neither is preferred, since the text does not
// tell which was meant.
void octal_fixes(const XmlNode *value, XmlSpan text_span, const TextLines &lines,
                 std::vector<Fix> *fixes) {
  const std::string body = value->body != nullptr ? value->body : "";
  std::string written = body;
  const std::size_t sign = !written.empty() && (written[0] == '+' || written[0] == '-') ? 1 : 0;
  const std::size_t zeros = written.find_first_not_of('0', sign);
  // An empty body, or one with only zeros after the sign, has no digit to keep.
  if (zeros == std::string::npos) return;
  // The sign stays in front: in "-010" the sign takes one character and the first other digit is
  // at 2, so one zero goes and "-10" is left.
  written.erase(sign, zeros - sign);
  const std::string reading = std::to_string(read_integer_text(body.c_str()).value);
  fixes->push_back(
      body_fix(lines, text_span, "Write " + written + " (as written, in decimal)", written, false));
  fixes->push_back(body_fix(lines, text_span, "Write " + now_reads(reading, true), reading, false));
}

void decimal_comma_fix(const XmlNode *value, XmlSpan text_span, const TextLines &lines,
                       std::vector<Fix> *fixes) {
  const std::string body = value->body != nullptr ? value->body : "";
  const std::size_t comma = body.find(',');
  // Only a single comma without a point is taken for a decimal one: "1,5" becomes "1.5". In
  // "1,234.5" or "1,234,567" the commas may group digits, so nothing is offered.
  if (comma == std::string::npos || body.find(',', comma + 1) != std::string::npos ||
      body.find('.') != std::string::npos)
    return;
  std::string written = body;
  written[comma] = '.';
  fixes->push_back(body_fix(
      lines, text_span, "Write " + written + " (a decimal point for the comma)", written, true));
}

// The comment whose extent holds |at|.
const CommentFacts *comment_at(const DocumentFacts &facts, XmlPosition at) {
  const auto before = [](XmlPosition a, XmlPosition b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  };
  for (const CommentFacts &comment : facts.comments()) {
    const XmlSpan extent = comment_extent(facts, comment);
    // The end is exclusive: a position right behind the comment belongs to what follows it.
    if (!before(at, extent.from) && before(at, extent.to)) return &comment;
  }
  return nullptr;
}

void unused_suppression_fixes(const Diagnostic &d, const DocumentFacts &facts,
                              const TextLines &lines, std::vector<Fix> *fixes) {
  const CommentFacts *comment = comment_at(facts, d.position);
  if (comment == nullptr) return;
  const XmlSpan extent = comment_extent(facts, *comment);
  if (std::optional<XmlSpan> entry = suppression_entry_removal(facts, *comment, d.position)) {
    // The name is cut from the text at the diagnostic's span, because d.code is the code for
    // unused suppressions and not the one written in the comment.
    const std::string name(lines.text().substr(
        lines.offset_of(d.span.from), lines.offset_of(d.span.to) - lines.offset_of(d.span.from)));
    fixes->push_back(
        {"Remove " + name + " from the suppression", {replacement(lines, *entry, "")}});
  }
  // Offered as well when a single entry can go, and the only fix when it cannot.
  fixes->push_back({"Remove the suppression comment",
                    {deletion(lines, lines.offset_of(extent.from), lines.offset_of(extent.to))}});
}

// "ignore CODE here": the code added to the suppression that stands before
// |element|, or a new one put there, on a line of its own when the element
// starts its line.
void ignore_fix(Code code, const XmlNode *element, const DocumentFacts &facts,
                const TextLines &lines, std::vector<Fix> *fixes) {
  const std::string title = std::string("Ignore ") + code_info(code).name + " here";
  for (const CommentFacts &comment : facts.comments()) {
    if (comment.before != element) continue;
    // A comment that yields no insertion is passed over, and the first that takes the code ends
    // the search.
    if (std::optional<SuppressionInsert> insert = suppression_addition(facts, comment, code)) {
      const gsize at = lines.offset_of(insert->at);
      // From and to are equal, so this inserts without replacing anything.
      fixes->push_back({title, {{at, at, insert->text}}});
      return;
    }
  }
  const gsize at = lines.offset_of(facts.position(DocumentFacts::of(element).start));
  const std::string_view text = lines.text();
  const gsize start = lines.line_start(at);
  const std::string_view indent = text.substr(start, at - start);
  const std::string comment = suppression_comment(code);
  if (std::all_of(indent.begin(), indent.end(), is_blank)) {
    // The line end the text uses.
    const gsize end = lines.line_end(at);
    const gsize next = lines.next_line_start(at);
    // Nothing lies between |end| and |next| when the element stands on a last line without a line
    // end; there is none to copy then.
    const std::string line_end = next > end ? std::string(text.substr(end, next - end)) : "\n";
    // The comment goes in at the start of the line with a copy of the indent, and the element
    // keeps its own.
    fixes->push_back({title, {{start, start, std::string(indent) + comment + line_end}}});
  } else {
    fixes->push_back({title, {{at, at, comment + " "}}});
  }
}

}  // namespace

std::vector<Fix> candidate_fixes(const Diagnostic &d, std::string_view bytes,
                                 const TextLines &lines) {
  std::vector<Fix> fixes;
  // This is the code's own level and not d.level, which the policy sets for the run: a warning
  // raised to an error still gets its fixes.
  if (code_info(d.code).level == Level::kError) return fixes;
  DocumentFacts facts;
  TreeOwner tree{xml_tree_load_text(bytes, nullptr, &facts)};
  if (tree.root == nullptr) return fixes;
  // Handled before the search for an element, since the position lies inside a comment, where no
  // element starts.
  if (d.code == Code::kUnusedSuppression) {
    unused_suppression_fixes(d, facts, lines, &fixes);
    return fixes;
  }
  // What is about the file as a whole or as an entry is about its root.
  const XmlNode *element =
      about_whole_file(d) ? tree.root : element_at(facts, tree.root, d.position);
  if (element == nullptr) return fixes;
  const XmlSpan text_span = body(facts, element);
  if (d.code == Code::kBooleanNot0Or1) boolean_fixes(element, text_span, lines, &fixes);
  if (d.code == Code::kNumberOctal) octal_fixes(element, text_span, lines, &fixes);
  if (d.code == Code::kDoubleNotWhole) decimal_comma_fix(element, text_span, lines, &fixes);
  if (d.code == Code::kDuplicateTag) {
    const ElementFacts &extent = DocumentFacts::of(element);
    fixes.push_back({"Remove the repeated Tag",
                     {deletion(lines, lines.offset_of(facts.position(extent.start)),
                               lines.offset_of(facts.position(extent.end)))},
                     true});
  }
  // Comes last, behind the fixes that change the content, and for each code that gets this far.
  ignore_fix(d.code, element, facts, lines, &fixes);
  return fixes;
}

// Offsets refer to |text| as it was before any edit, so the edits may come in any order but must
// not overlap. For "abcd", replacing 3 to 4 by "X" and deleting 0 to 1 gives "bcX".
std::string edited(std::string_view text, const std::vector<TextEdit> &edits) {
  std::vector<const TextEdit *> order;
  order.reserve(edits.size());
  for (const TextEdit &edit : edits) order.push_back(&edit);
  std::sort(order.begin(), order.end(),
            [](const TextEdit *a, const TextEdit *b) { return a->from < b->from; });
  std::string out;
  gsize at = 0;
  for (const TextEdit *edit : order) {
    out.append(text.substr(at, edit->from - at));
    out.append(edit->text);
    // Moves past the replaced bytes; for an insertion this is where it began, so nothing is lost.
    at = edit->to;
  }
  out.append(text.substr(at));
  return out;
}

// True when |target| is gone and the rest is as it was. From A, T, B with T as the target, only A,
// B passes: a diagnostic that is new, or one more that vanished, fails.
bool fix_holds(const FileDiagnostics &before, const Diagnostic &target,
               const FileDiagnostics &after) {
  // A fix must not change whether the file is accepted.
  if (before.rejected != after.rejected) return false;
  std::vector<std::pair<Code, Level>> expected;
  bool removed = false;
  for (const Diagnostic &d : before.diagnostics) {
    // Only the first match is taken out; an equal second one has to be there afterwards too.
    if (!removed && d.code == target.code && d.position == target.position &&
        d.message.str() == target.message.str()) {
      removed = true;
      continue;
    }
    expected.emplace_back(d.code, d.level);
  }
  // A target that was not among the diagnostics before cannot have been fixed.
  if (!removed || expected.size() != after.diagnostics.size()) return false;
  // Compares code and level but not position or message, as an edit can move what follows it. Both
  // lists must be in the order settle gives them, since they are compared index by index.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != std::pair(after.diagnostics[i].code, after.diagnostics[i].level))
      return false;
  }
  return true;
}
