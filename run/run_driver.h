#pragma once

#include <glib.h>

// The tool's entry: reads the command line, runs the chosen directory pass on a
// main loop bounded by the deadline, and returns the exit status (0 or 1).
int run_driver(int argc, char **argv);
