// The quick fixes that are certain: for a diagnostic, the edits that would
// make it go away, before they are tried (a fix is offered only when checking
// the edited text clears its warning and changes nothing else).
#pragma once

#include <glib.h>

#include <string>
#include <string_view>
#include <vector>

#include "validate/diagnostic.h"
#include "validate/lsp/text_lines.h"

// Replaces the bytes from |from| up to |to| of the editor's text with |text|.
struct TextEdit {
  gsize from;
  gsize to;
  std::string text;
};

struct Fix {
  std::string title;
  std::vector<TextEdit> edits;
  // The one certain reading: a client may apply it on its own.
  bool preferred = false;
};

// The fixes for |diagnostic| of the editor's text that |lines| holds; |bytes|
// is that text as it was checked (the diagnostic's places are in it).
std::vector<Fix> candidate_fixes(const Diagnostic &diagnostic, std::string_view bytes,
                                 const TextLines &lines);

// |text| with |edits| made, none overlapping another.
std::string edited(std::string_view text, const std::vector<TextEdit> &edits);

// Whether |after|, the diagnostics of the edited text, are |before| without
// |target| and nothing else changed: the same codes at the same levels in the
// same order, and add mode's verdict the same. Positions and the line numbers
// in messages may move with the edit.
bool fix_holds(const FileDiagnostics &before, const Diagnostic &target,
               const FileDiagnostics &after);
