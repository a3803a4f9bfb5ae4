/*
 * Hands the command line to validator_main and returns its result as the exit status.
 */
#include "validate/validator.h"

int main(int argc, char **argv) {
  return validator_main(argc, argv);
}
