// One finding of the validator; its codes are those of problems/problems.def.
#pragma once

#include <glib.h>

#include <string>
#include <utility>
#include <vector>

#include "problems/problems.h"
#include "xml/tree_loader.h"

// A diagnostic's text: its own, or the fixed text of a code whose message
// takes no argument, kept once for every diagnostic that shows it. A file of
// many small elements may have millions of diagnostics of one code.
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

// The code and the severity share the word after the position.
struct Diagnostic {
  Diagnostic(XmlPosition at, Code c, DiagnosticMessage text, Severity s = Severity::kWarning,
             const XmlNode *n = nullptr)
      : position(at), code(c), severity(s), message(std::move(text)), node(n) {}

  XmlPosition position;
  Code code;
  // As reported: the code's own, until the run's settings have been applied.
  Severity severity = Severity::kWarning;
  DiagnosticMessage message;
  // The element concerned, while its tree lives; NULL for the file as a whole.
  const XmlNode *node = nullptr;
};

// A suppression comment of a file: where it stands, the codes it names, and
// which of them silenced something.
struct Suppression {
  XmlPosition position;
  bool whole_file = false;  // before the root: the whole file, its name included
  std::vector<Code> codes;
  std::vector<bool> used;
};

// The diagnostics of one file, under the path shown for it.
struct FileDiagnostics {
  std::string path;
  std::vector<Diagnostic> diagnostics;
  bool has_error = false;
  std::vector<Suppression> suppressions;
};

// A warning's message: its code's format filled in with |args|, which the
// compiler checks against it.
template <Code kCode, typename... Args>
std::string warning_text(Args... args) {
  g_autofree gchar *text = g_strdup_printf(WarningFormat<kCode>::kText, args...);
  return text;
}

// The same as a diagnostic's message: a message without arguments is made
// once and shared.
template <Code kCode, typename... Args>
DiagnosticMessage warning_message(Args... args) {
  if constexpr (sizeof...(Args) == 0) {
    static const std::string text = warning_text<kCode>();
    return DiagnosticMessage::shared(&text);
  } else {
    return warning_text<kCode>(args...);
  }
}
