/*
 * Hands the command line to run_driver, whose 0 or 1 becomes the exit status.
 */
#include "run/run_driver.h"

int main(int argc, char **argv) {
  return run_driver(argc, argv);
}
