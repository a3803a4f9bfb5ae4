#pragma once

#include <glib.h>

// Idle handler of add mode: registers a declaration for every regular file of
// the application's directory; the first invalid file ends the scan and fails
// the run. |data| is the RunContext. Runs once.
gboolean add_pass(gpointer data);
