#pragma once

#include <glib.h>

// The tool's entry: reads the command line, runs the chosen directory pass on a
// main loop bounded by the deadline, and returns the exit status (0 or 1).
int run_driver(int argc, char **argv);

// How long a run waits for the event system's answers.
inline constexpr guint kDeadlineMs = 3000;

// Deadline handler: quits the run's loop; fires once. |data| is the RunContext.
gboolean on_deadline(gpointer data);
