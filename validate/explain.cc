/*
 * Joins the name and level that code_info holds with the three texts of code_text, a blank line
 * between the parts.
 */
#include "validate/explain.h"

#include "problems/problem_texts.h"

std::string explanation(Code code) {
  const CodeText &text = code_text(code);
  return std::string(code_info(code).name) + " (" + level_name(code_info(code).level) + ")\n\n" +
         text.meaning + "\n\nOn the device: " + text.device + "\n\nFix: " + text.fix + "\n";
}
