// One finding of the validator; its codes are those of problems/problems.def.
#pragma once

#include <glib.h>

#include <string>
#include <utility>
#include <vector>

#include "problems/problems.h"
#include "xml/text_positions.h"

// A diagnostic's text: its own, or the fixed text of a message that takes no
// argument, kept once for every diagnostic that shows it. A file of many
// small elements may have millions of diagnostics of one message.
class DiagnosticMessage {
 public:
  DiagnosticMessage() = default;
  DiagnosticMessage(std::string text) : own_(std::move(text)) {}  // NOLINT: implicit on purpose
  DiagnosticMessage(const char *text) : own_(text) {}             // NOLINT: implicit on purpose
  // |text| outlives every diagnostic that shows it.
  static DiagnosticMessage shared(const std::string *text) {
    DiagnosticMessage message;
    message.shared_ = text;
    return message;
  }

  const std::string &str() const { return shared_ != nullptr ? *shared_ : own_; }
  const char *c_str() const { return str().c_str(); }
  operator const std::string &() const { return str(); }  // NOLINT: implicit on purpose
  bool operator==(const char *text) const { return str() == text; }

 private:
  std::string own_;
  const std::string *shared_ = nullptr;
};

// A stretch of a file's text, from |from| up to |to|.
struct XmlSpan {
  XmlPosition from;
  XmlPosition to;
};

struct Diagnostic {
  // Where it points: the start of the element it is about (its start tag's
  // '<'), the parser's place, or for the file as a whole its start.
  XmlPosition position;
  // What it is about: the element's start tag, or the text it is about; for
  // a place, the place alone.
  XmlSpan span;
  Code code;
  DiagnosticMessage message;
  // What the run counts it as, from the table and the run's settings: set
  // once, when the file's diagnostics are settled.
  Level level = Level::kOff;
  // About the file as an entry of its directory (its name, a file of the same
  // declaration, an entry add mode skips), not about its text.
  bool about_entry = false;
};

// A suppression comment of a file while its diagnostics are settled: which
// warnings it may silence, and where it names each code.
struct Suppression {
  struct Named {
    Code code;
    XmlPosition at;  // the code's place in the comment
    bool used = false;
  };
  bool whole_file = false;  // before the root: the whole file, its name included
  // Otherwise the element it stands before, from its start tag to the end of
  // its end tag: a diagnostic that points in there is on it or inside it.
  XmlPosition from;
  XmlPosition to;
  std::vector<Named> codes;
};

// The diagnostics of one file, under the path shown for it.
struct FileDiagnostics {
  std::string path;
  std::vector<Diagnostic> diagnostics;
  // Add mode rejects the file: it does not load, or the reader found a
  // problem. An error of the run's settings alone does not count.
  bool rejected = false;
  // Until the diagnostics are settled.
  std::vector<Suppression> suppressions;

  // Whether a diagnostic counts as an error in this run, once settled.
  bool has_error() const {
    for (const Diagnostic &d : diagnostics) {
      if (d.level == Level::kError) return true;
    }
    return false;
  }
};

// A message's text: its format filled in with |args|, which the compiler
// checks against it.
template <Message kMessage, typename... Args>
std::string message_text(Args... args) {
  g_autofree gchar *text = g_strdup_printf(MessageFormat<kMessage>::kText, args...);
  return text;
}

// A diagnostic of |kMessage| at |position| about |span|: a message without
// arguments is made once and shared.
template <Message kMessage, typename... Args>
Diagnostic message_diagnostic(XmlPosition position, XmlSpan span, Args... args) {
  constexpr Code kCode = MessageFormat<kMessage>::kCode;
  if constexpr (sizeof...(Args) == 0) {
    static const std::string text = message_text<kMessage>();
    return {position, span, kCode, DiagnosticMessage::shared(&text)};
  } else {
    return {position, span, kCode, message_text<kMessage>(args...)};
  }
}

// Where a diagnostic about the file as a whole stands: at its start, with no
// extent.
inline constexpr XmlPosition kFileStart{1, 1};

// The same about the file as a whole.
template <Message kMessage, typename... Args>
Diagnostic file_diagnostic(Args... args) {
  return message_diagnostic<kMessage>(kFileStart, {kFileStart, kFileStart}, args...);
}

// Whether |d| is about the file as a whole, or about its directory entry.
inline bool about_whole_file(const Diagnostic &d) {
  return d.about_entry || (d.span.from == kFileStart && d.span.to == kFileStart);
}
