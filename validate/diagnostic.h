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
};

// The diagnostics of one file, under the path shown for it.
struct FileDiagnostics {
  std::string path;
  std::vector<Diagnostic> diagnostics;
  bool has_error = false;
};

// A warning's message: its code's format filled in with |args|, which the
// compiler checks against it.
template <Code kCode, typename... Args>
std::string warning_message(Args... args) {
  g_autofree gchar *text = g_strdup_printf(WarningFormat<kCode>::kText, args...);
  return text;
}
