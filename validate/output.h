// Writes diagnostics as they come, file by file: text lines, one JSON array,
// or one SARIF log. Nothing is kept between files, so memory does not grow
// with the number of files checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "validate/diagnostic.h"
#include "validate/severity.h"

enum class OutputFormat : std::uint8_t { kText, kJson, kSarif };

class DiagnosticWriter {
 public:
  virtual ~DiagnosticWriter() = default;
  // Once, before the first file.
  virtual void begin() {}
  // The diagnostics of one file, in the order given.
  virtual void file(const FileDiagnostics &file) = 0;
  // A PATH of the command line that could not be checked, for a format that
  // records it; the message on standard error says it in any case.
  virtual void path_fault(const std::string & /*path*/, const std::string & /*why*/) {}
  // Once, after the last file: closes what begin() opened.
  virtual void end() {}
};

// |policy| is the run's severity control, which SARIF records.
std::unique_ptr<DiagnosticWriter> make_writer(OutputFormat format, FILE *out,
                                              const SeverityPolicy &policy);

// |path| for a text line: control characters (a line feed, a tab, ...) as
// C-style escapes, so that one diagnostic is one line; other bytes as they are.
std::string text_path(const std::string &path);

// |text| as a JSON string; a byte that is not part of valid UTF-8 becomes
// U+FFFD, the replacement character.
std::string json_string(const std::string &text);
