// The validator's command line and run.
#pragma once

// Runs event-declaration-validate; returns its exit status: 0 no error found,
// 1 an error found (or, with --strict, a warning), 2 a command-line fault or a
// PATH that cannot be checked.
int validator_main(int argc, char **argv);
