// Sections of a source file that a program writes: the text between the
// line holding "BEGIN <KIND> <name>" and the line holding "END <KIND> <name>",
// where KIND is GENERATED (made from the table of problems) or TRANSCRIPT
// (made by running the programs).
#pragma once

#include <string>
#include <vector>

// The section |name| of |kind| in |text| into |content|; false when its
// markers are missing.
bool find_section(const std::string &text, const std::string &kind, const std::string &name,
                  std::string *content);

// |text| with the section |name| of |kind| replaced by |content|; false when
// its markers are missing.
bool replace_section(std::string *text, const std::string &kind, const std::string &name,
                     const std::string &content);

// The names of every section of |kind| in |text|, in order.
std::vector<std::string> section_names(const std::string &text, const std::string &kind);
