#include "tests/support/validator_run.h"

#include <unistd.h>

#include <glib.h>

#include "tests/support/program_run.h"

#ifndef VALIDATOR_PATH
#error "VALIDATOR_PATH must name the validator binary"
#endif

ValidatorResult run_validator(const std::vector<std::string> &args, const std::string &out_to) {
  ProgramResult run = run_program(VALIDATOR_PATH, args, nullptr, out_to);
  return {run.status, std::move(run.out), std::move(run.err)};
}

std::optional<ValidatorResult> run_validator_bound_by_modes(const std::vector<std::string> &args) {
  if (geteuid() != 0) return run_validator(args);
  g_autofree gchar *setpriv = g_find_program_in_path("setpriv");
  if (setpriv == nullptr) return std::nullopt;
  std::vector<std::string> argv = {setpriv, "--bounding-set=-dac_override,-dac_read_search", "--"};
  // Dropping capabilities may itself be refused, as in some containers.
  std::vector<std::string> probe = argv;
  probe.emplace_back("true");
  if (run_command(probe).status != 0) return std::nullopt;
  for (std::string &word : wrapped_command(VALIDATOR_PATH, args)) argv.push_back(std::move(word));
  ProgramResult run = run_command(argv);
  return ValidatorResult{run.status, std::move(run.out), std::move(run.err)};
}
