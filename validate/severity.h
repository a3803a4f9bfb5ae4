// What a run makes of each code: the severity control of the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "validate/diagnostic.h"

enum class Level : std::uint8_t { kError, kWarning, kOff };

class SeverityPolicy {
 public:
  // Every code at its own severity.
  SeverityPolicy();

  // Applies one "CODE=error|warning|off"; a later setting of a code replaces
  // an earlier one. Returns false, with the reason in |why|, for an unknown
  // code or level, a malformed setting, or an error asked to be lowered: an
  // error is what add mode rejects, and stays one.
  bool set(const std::string &setting, std::string *why);

  Level level(Code code) const { return levels_[static_cast<std::size_t>(code)]; }

  // Whether |code| was set to other than its own severity.
  bool changed(Code code) const;

 private:
  std::vector<Level> levels_;
};

// Gives each diagnostic of |file| its severity in this run and drops those set
// off; then |file|'s has_error tells whether an error is left.
void apply_severity(const SeverityPolicy &policy, FileDiagnostics *file);
