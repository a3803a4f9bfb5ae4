/*
 * Keeps one level per code for a run and applies it to diagnostics. The table's levels fill
 * levels_ first, set() then overwrites single entries, and apply() drops or relabels what was
 * found, so settings have to be made before it runs. A refused setting leaves levels_ as it was.
 */
#include "validate/severity.h"

#include <algorithm>

#include "problems/problems.h"

namespace {

bool parse_level(const std::string &text, Level *level) {
  for (const Level known : {Level::kError, Level::kWarning, Level::kOff}) {
    if (text == level_name(known)) {
      *level = known;
      return true;
    }
  }
  return false;
}

}  // namespace

SeverityPolicy::SeverityPolicy() {
  // Levels are appended in the order of kCodes but looked up by a Code's numeric value, so the
  // table must list the codes in the order of the enum.
  for (const CodeInfo &info : kCodes) levels_.push_back(info.level);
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
  // Tests the table's level, not the current one, so number-octal raised to error can still go
  // back to warning.
  if (info->level == Level::kError && level != Level::kError) {
    *why =
        name + " is an error: add mode rejects such a file, so it cannot be set to " + level_text;
    return false;
  }
  levels_[static_cast<std::size_t>(info->code)] = level;
  return true;
}

bool SeverityPolicy::changed(Code code) const {
  return level(code) != code_info(code).level;
}

void SeverityPolicy::apply(std::vector<Diagnostic> *diagnostics) const {
  std::vector<Diagnostic> &all = *diagnostics;
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const Diagnostic &d) { return level(d.code) == Level::kOff; }),
            all.end());
  for (Diagnostic &d : all) d.level = level(d.code);
}
