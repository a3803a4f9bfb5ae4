/*
 * Writes diagnostics as one SARIF 2.1.0 JSON document, streamed to a FILE in pieces that are valid
 * JSON only together. The opening call writes the rules and leaves the results array open, each
 * file then appends its results, and the closing call ends the array and adds the invocation.
 * Faults of paths are held in memory until then, because their place comes after the results. The
 * calls must therefore come in that order, with the opening and closing ones made once.
 */
#include "validate/sarif_output.h"

#include <glib.h>

#include <vector>

#include "problems/problem_texts.h"

#ifndef EDH_PROJECT_VERSION
#error "EDH_PROJECT_VERSION must give the project's version"
#endif

namespace {

constexpr char kProgram[] = "event-declaration-validate";

std::string text_object(const std::string &text) {
  return "{\"text\": " + json_string(text) + "}";
}

// The rule of one code: its explanation, as --explain gives it.
std::string rule(const CodeInfo &info) {
  const CodeText &text = code_text(info.code);
  return std::string("{\"id\": \"") + info.name + "\", \"name\": \"" + rule_name(info.name) +
         "\", \"shortDescription\": " + text_object(text.meaning) + ", \"fullDescription\": " +
         text_object(std::string(text.meaning) + " On the device: " + text.device) +
         ", \"help\": " + text_object(std::string("Fix: ") + text.fix) +
         ", \"defaultConfiguration\": {\"level\": \"" + level_name(info.level) + "\"}}";
}

class SarifWriter : public DiagnosticWriter {
 public:
  SarifWriter(FILE *out, const SeverityPolicy &policy) : out_(out), policy_(policy) {}

  void begin() override {
    (void)fprintf(out_,
                  "{\n"
                  "  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
                  "  \"version\": \"2.1.0\",\n"
                  "  \"runs\": [\n"
                  "    {\n"
                  "      \"tool\": {\n"
                  "        \"driver\": {\n"
                  "          \"name\": \"%s\",\n"
                  "          \"version\": \"%s\",\n"
                  "          \"semanticVersion\": \"%s\",\n"
                  "          \"rules\": [",
                  kProgram, EDH_PROJECT_VERSION, EDH_PROJECT_VERSION);
    const char *separator = "\n";
    for (const CodeInfo &info : kCodes) {
      (void)fprintf(out_, "%s            %s", separator, rule(info).c_str());
      separator = ",\n";
    }
    (void)fputs(
        "\n"
        "          ]\n"
        "        }\n"
        "      },\n"
        "      \"columnKind\": \"unicodeCodePoints\",\n"
        "      \"results\": [",
        out_);
  }

  // A file without diagnostics leaves no trace in the output. The location string is built once
  // per file and stops after the region key; the format string below supplies the region and
  // closes the braces opened here.
  void file(const FileDiagnostics &file) override {
    if (file.diagnostics.empty()) return;
    const std::string location = "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
                                 json_string(sarif_uri(file.path)) + "}, \"region\": ";
    // The enum value of the code serves as ruleIndex, so kCodes, which gives the rules array its
    // order, must list the codes in enum order.
    for (const Diagnostic &d : file.diagnostics) {
      (void)fprintf(out_,
                    "%s        {\"ruleId\": \"%s\", \"ruleIndex\": %u, \"level\": \"%s\", "
                    "\"message\": %s, \"locations\": [%s{\"startLine\": %u, \"startColumn\": "
                    "%u}}}]}",
                    any_ ? ",\n" : "\n", code_info(d.code).name, static_cast<unsigned>(d.code),
                    level_name(d.level), text_object(d.message).c_str(), location.c_str(),
                    d.position.line, d.position.column);
      any_ = true;
    }
  }

  void path_fault(const std::string &path, const std::string &why) override {
    faults_.push_back(text_object(path + ": " + why));
  }

  // With no result written, the array closes on the line that opened it, giving an empty list. A
  // single path fault makes executionSuccessful false; diagnostics, even errors, do not.
  void end() override {
    (void)fputs(any_ ? "\n      ],\n" : "],\n", out_);
    (void)fprintf(out_, "      \"invocations\": [\n        {\"executionSuccessful\": %s",
                  faults_.empty() ? "true" : "false");
    write_overrides();
    if (!faults_.empty()) {
      (void)fputs(", \"toolExecutionNotifications\": [", out_);
      const char *separator = "";
      for (const std::string &message : faults_) {
        (void)fprintf(out_, "%s{\"level\": \"error\", \"message\": %s}", separator,
                      message.c_str());
        separator = ", ";
      }
      (void)fputs("]", out_);
    }
    (void)fputs(
        "}\n"
        "      ]\n"
        "    }\n"
        "  ]\n"
        "}\n",
        out_);
  }

 private:
  // What --severity changed: a rule raised to an error, or turned off.
  void write_overrides() {
    // The array is opened by the first changed code and closed only if one was found, so an
    // unchanged policy leaves the property out. Its leading comma relies on executionSuccessful
    // standing before it.
    bool any = false;
    for (const CodeInfo &info : kCodes) {
      if (!policy_.changed(info.code)) continue;
      const bool off = policy_.level(info.code) == Level::kOff;
      (void)fprintf(
          out_, "%s{\"descriptor\": {\"id\": \"%s\", \"index\": %u}, \"configuration\": {%s}}",
          any ? ", " : ", \"ruleConfigurationOverrides\": [", info.name,
          static_cast<unsigned>(info.code), off ? "\"enabled\": false" : "\"level\": \"error\"");
      any = true;
    }
    if (any) (void)fputs("]", out_);
  }

  FILE *out_;
  // Held by reference, so the policy must outlive the writer.
  const SeverityPolicy &policy_;
  // Whether a result has been written for any file so far; it picks the separator and the way the
  // array is closed.
  bool any_ = false;
  std::vector<std::string> faults_;  // one per faulty PATH of the command line
};

bool unreserved(unsigned char c) {
  return g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::unique_ptr<DiagnosticWriter> make_sarif_writer(FILE *out, const SeverityPolicy &policy) {
  return std::make_unique<SarifWriter>(out, policy);
}

std::string sarif_uri(const std::string &path) {
  std::string uri = !path.empty() && path[0] == '/' ? "file://" : "";
  for (const char c : path) {
    // Unsigned, so that a byte above 0x7F cannot give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte)) {
      uri += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

// Drops the hyphens and capitalises the letter after each, and the first one: "load-failed" gives
// "LoadFailed".
std::string rule_name(const char *code) {
  std::string name;
  bool start = true;
  for (const char *c = code; *c != '\0'; ++c) {
    if (*c == '-') {
      start = true;
      continue;
    }
    name += start ? g_ascii_toupper(*c) : *c;
    start = false;
  }
  return name;
}
