/*
 * Runs the validator binary through run_program() and moves its status and both outputs into a
 * ValidatorResult.
 */
#include "validate/validator_run.h"

#include "tests/support/program_run.h"

#ifndef VALIDATOR_PATH
#error "VALIDATOR_PATH must name the validator binary"
#endif

ValidatorResult run_validator(const std::vector<std::string> &args) {
  ProgramResult run = run_program(VALIDATOR_PATH, args);
  return {run.status, std::move(run.out), std::move(run.err)};
}
