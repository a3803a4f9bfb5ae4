// What a run makes of each code: the severity control of the command line.
#pragma once

#include <string>
#include <vector>

#include "validate/diagnostic.h"

class SeverityPolicy {
 public:
  // Every code at the level the table gives it.
  SeverityPolicy();

  // Applies one "CODE=error|warning|off"; a later setting of a code replaces
  // an earlier one. Returns false, with the reason in |why|, for an unknown
  // code or level, a malformed setting, or an error asked to be lowered: an
  // error is what add mode rejects, and stays one.
  bool set(const std::string &setting, std::string *why);

  Level level(Code code) const { return levels_[static_cast<std::size_t>(code)]; }

  // Whether |code| was set to other than its level in the table.
  bool changed(Code code) const;

  // Gives each of |diagnostics| its level in this run, and drops those set
  // off.
  void apply(std::vector<Diagnostic> *diagnostics) const;

 private:
  std::vector<Level> levels_;
};
