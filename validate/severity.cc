#include "validate/severity.h"

#include <algorithm>

#include "problems/problems.h"

namespace {

Level own_level(const CodeInfo &info) {
  return info.severity == Severity::kError ? Level::kError : Level::kWarning;
}

bool parse_level(const std::string &text, Level *level) {
  if (text == "error") {
    *level = Level::kError;
  } else if (text == "warning") {
    *level = Level::kWarning;
  } else if (text == "off") {
    *level = Level::kOff;
  } else {
    return false;
  }
  return true;
}

}  // namespace

SeverityPolicy::SeverityPolicy() {
  for (const CodeInfo &info : kCodes) levels_.push_back(own_level(info));
}

bool SeverityPolicy::set(const std::string &setting, std::string *why) {
  const std::size_t equals = setting.find('=');
  if (equals == std::string::npos) {
    *why = "expected CODE=error|warning|off, found \"" + setting + "\"";
    return false;
  }
  const std::string name = setting.substr(0, equals);
  const std::string level_text = setting.substr(equals + 1);
  const CodeInfo *info = find_code(name);
  if (info == nullptr) {
    *why = "unknown code: " + name + " (see --help for the list)";
    return false;
  }
  Level level = Level::kOff;
  if (!parse_level(level_text, &level)) {
    *why = "unknown level for " + name + ": \"" + level_text + "\" (error, warning or off)";
    return false;
  }
  if (info->severity == Severity::kError && level != Level::kError) {
    *why =
        name + " is an error: add mode rejects such a file, so it cannot be set to " + level_text;
    return false;
  }
  levels_[static_cast<std::size_t>(info->code)] = level;
  return true;
}

bool SeverityPolicy::changed(Code code) const {
  return level(code) != own_level(code_info(code));
}

void apply_severity(const SeverityPolicy &policy, FileDiagnostics *file) {
  std::vector<Diagnostic> &all = file->diagnostics;
  all.erase(
      std::remove_if(all.begin(), all.end(),
                     [&](const Diagnostic &d) { return policy.level(d.code) == Level::kOff; }),
      all.end());
  file->has_error = false;
  for (Diagnostic &d : all) {
    d.severity = policy.level(d.code) == Level::kError ? Severity::kError : Severity::kWarning;
    if (d.severity == Severity::kError) file->has_error = true;
  }
}
