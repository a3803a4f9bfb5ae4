#include "tests/support/validator_run.h"

#include "tests/support/program_run.h"

#ifndef VALIDATOR_PATH
#error "VALIDATOR_PATH must name the validator binary"
#endif

ValidatorResult run_validator(const std::vector<std::string> &args, const std::string &out_to) {
  ProgramResult run = run_program(VALIDATOR_PATH, args, nullptr, out_to);
  return {run.status, std::move(run.out), std::move(run.err)};
}
