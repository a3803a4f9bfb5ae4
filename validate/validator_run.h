// Runs the validator binary for the tests, behind $TOOL_WRAPPER (such as
// valgrind) when the test run sets one, and killed if it hangs.
#pragma once

#include <string>
#include <vector>

struct ValidatorResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

ValidatorResult run_validator(const std::vector<std::string> &args);
