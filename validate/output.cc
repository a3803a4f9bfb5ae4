/*
 * Writes diagnostics as text lines or as a JSON array, and leaves SARIF to its own writer;
 * make_writer picks among them. The JSON form needs begin() before the first file and end() after
 * the last, since these write the brackets around the objects. Paths are escaped on the way out,
 * by text_path for text and json_string for JSON. The text and JSON writers do not close the
 * stream they are given.
 */
#include "validate/output.h"

#include <glib.h>

#include "problems/problems.h"
#include "validate/quote.h"
#include "validate/sarif_output.h"

namespace {

// "PATH:LINE:COLUMN: SEVERITY: MESSAGE" per diagnostic.
class TextWriter : public DiagnosticWriter {
 public:
  explicit TextWriter(FILE *out) : out_(out) {}
  void file(const FileDiagnostics &file) override {
    if (file.diagnostics.empty()) return;
    const std::string path = text_path(file.path);
    for (const Diagnostic &d : file.diagnostics) {
      (void)fprintf(out_, "%s:%u:%u: %s: %s\n", path.c_str(), d.position.line, d.position.column,
                    level_name(d.level), d.message.c_str());
    }
  }

 private:
  FILE *out_;
};

// One array, one object per line.
class JsonWriter : public DiagnosticWriter {
 public:
  explicit JsonWriter(FILE *out) : out_(out) {}
  void begin() override { (void)fputs("[", out_); }
  void file(const FileDiagnostics &file) override {
    if (file.diagnostics.empty()) return;
    const std::string path = json_string(file.path);
    for (const Diagnostic &d : file.diagnostics) {
      (void)fprintf(out_,
                    "%s  {\"file\": %s, \"line\": %u, \"column\": %u, \"severity\": \"%s\", "
                    "\"code\": \"%s\", \"message\": %s}",
                    any_ ? ",\n" : "\n", path.c_str(), d.position.line, d.position.column,
                    level_name(d.level), code_info(d.code).name, json_string(d.message).c_str());
      // Kept across files, so that a comma precedes each object but the first. If it is never set,
      // the output is an empty array, [].
      any_ = true;
    }
  }
  void end() override { (void)fputs(any_ ? "\n]\n" : "]\n", out_); }

 private:
  FILE *out_;
  bool any_ = false;
};

void append_escaped_char(std::string *out, char c) {
  switch (c) {
    case '"': *out += "\\\""; return;
    case '\\': *out += "\\\\"; return;
    case '\n': *out += "\\n"; return;
    case '\r': *out += "\\r"; return;
    case '\t': *out += "\\t"; return;
    case '\b': *out += "\\b"; return;
    case '\f': *out += "\\f"; return;
    default: break;
  }
  // Without the cast, bytes of UTF-8 characters would be negative where char is signed, and would
  // be taken for control characters.
  if (static_cast<unsigned char>(c) < 0x20) {
    g_autofree gchar *escaped = g_strdup_printf("\\u%04X", static_cast<unsigned>(c));
    *out += escaped;
  } else {
    *out += c;
  }
}

}  // namespace

std::unique_ptr<DiagnosticWriter> make_writer(OutputFormat format, FILE *out,
                                              const SeverityPolicy &policy) {
  if (format == OutputFormat::kSarif) return make_sarif_writer(out, policy);
  if (format == OutputFormat::kJson) return std::make_unique<JsonWriter>(out);
  return std::make_unique<TextWriter>(out);
}

std::string text_path(const std::string &path) {
  std::string out;
  out.reserve(path.size());
  for (const char c : path) append_on_one_line(&out, c);
  return out;
}

std::string json_string(const std::string &text) {
  std::string out = "\"";
  const gchar *p = text.data();
  const gchar *end = text.data() + text.size();
  while (p < end) {
    const gchar *valid_end = nullptr;
    // With a length given, a NUL byte also ends the valid run, so it is replaced like a bad byte.
    g_utf8_validate(p, end - p, &valid_end);
    for (; p < valid_end; ++p) append_escaped_char(&out, *p);
    if (p < end) {
      out += "\\uFFFD";
      // Skipping a single byte lets a valid character right after a bad byte survive, and keeps
      // the loop moving.
      ++p;
    }
  }
  out += '"';
  return out;
}
