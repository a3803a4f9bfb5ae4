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

// Standard output goes to |out_to| when given (such as /dev/full); then |out|
// is empty.
ValidatorResult run_validator(const std::vector<std::string> &args, const std::string &out_to = "");
