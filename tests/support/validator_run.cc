/*
 * Runs the validator through the shared process helpers and keeps only its exit status and output.
 */
#include "tests/support/validator_run.h"

#include <glib.h>

#include "tests/support/program_run.h"

#ifndef VALIDATOR_PATH
#error "VALIDATOR_PATH must name the validator binary"
#endif

ValidatorResult run_validator(const std::vector<std::string> &args, const std::string &out_to) {
  ProgramResult run = run_program(VALIDATOR_PATH, args, nullptr, out_to);
  // The killed flag is dropped: a validator that hung shows as status -1, next to the failure that
  // reap_within records.
  return {run.status, std::move(run.out), std::move(run.err)};
}

std::optional<ValidatorResult> run_validator_bound_by_modes(const std::vector<std::string> &args) {
  std::optional<std::vector<std::string>> argv =
      bound_by_modes(wrapped_command(VALIDATOR_PATH, args));
  if (!argv) return std::nullopt;
  ProgramResult run = run_command(*argv);
  return ValidatorResult{run.status, std::move(run.out), std::move(run.err)};
}
