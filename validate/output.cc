#include "validate/output.h"

#include <glib.h>

#include "problems/problems.h"

void write_text(const FileDiagnostics &file, FILE *out) {
  for (const Diagnostic &d : file.diagnostics) {
    const CodeInfo &info = code_info(d.code);
    (void)fprintf(out, "%s:%u:%u: %s: %s\n", file.path.c_str(), d.position.line, d.position.column,
                  severity_name(info.severity), d.message.c_str());
  }
}

namespace {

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
  if (static_cast<unsigned char>(c) < 0x20) {
    g_autofree gchar *escaped = g_strdup_printf("\\u%04X", static_cast<unsigned>(c));
    *out += escaped;
  } else {
    *out += c;
  }
}

}  // namespace

std::string json_string(const std::string &text) {
  std::string out = "\"";
  const gchar *p = text.data();
  const gchar *end = text.data() + text.size();
  while (p < end) {
    const gchar *valid_end = nullptr;
    g_utf8_validate(p, end - p, &valid_end);
    for (; p < valid_end; ++p) append_escaped_char(&out, *p);
    if (p < end) {
      out += "\\uFFFD";
      ++p;
    }
  }
  out += '"';
  return out;
}

void write_json(const std::vector<FileDiagnostics> &files, FILE *out) {
  const char *separator = "\n";
  (void)fputs("[", out);
  for (const FileDiagnostics &file : files) {
    const std::string path = json_string(file.path);
    for (const Diagnostic &d : file.diagnostics) {
      const CodeInfo &info = code_info(d.code);
      (void)fprintf(out,
                    "%s  {\"file\": %s, \"line\": %u, \"column\": %u, \"severity\": \"%s\", "
                    "\"code\": \"%s\", \"message\": %s}",
                    separator, path.c_str(), d.position.line, d.position.column,
                    severity_name(info.severity), info.name, json_string(d.message).c_str());
      separator = ",\n";
    }
  }
  (void)fputs(separator[0] == '\n' ? "]\n" : "\n]\n", out);
}
