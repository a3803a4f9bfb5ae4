// Runs the validator binary for the tests, behind $TOOL_WRAPPER (such as
// valgrind) when the test run sets one, and killed if it hangs.
#pragma once

#include <optional>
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

// The same, bound by file modes as any user is: as root, through setpriv
// without the capabilities that override them. None when this machine cannot
// run it so.
std::optional<ValidatorResult> run_validator_bound_by_modes(const std::vector<std::string> &args);
