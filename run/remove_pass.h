#pragma once

#include <glib.h>

// Idle handler of remove mode: asks the event system to withdraw one
// declaration per entry of the application's directory. |data| is the
// RunContext. Runs once.
gboolean remove_pass(gpointer data);
