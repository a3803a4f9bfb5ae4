// One finding of the validator; its codes are those of problems/problems.def.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

#include "problems/problems.h"
#include "xml/tree_loader.h"

struct Diagnostic {
  XmlPosition position;
  Code code;
  std::string message;
  // As reported: the code's own, until the run's settings have been applied.
  Severity severity = Severity::kWarning;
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
std::string warning_message(Args... args) {
  g_autofree gchar *text = g_strdup_printf(WarningFormat<kCode>::kText, args...);
  return text;
}
