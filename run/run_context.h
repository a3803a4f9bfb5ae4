// What the run driver, the deadline, the directory passes and every completion
// share: the state of one run, and the rules that end it. All of them run one
// at a time on the one main loop thread, so nothing is locked.
//
// A pass is an idle handler that takes the RunContext and runs once. It sets
// |success|, calls count_request for every request it issues with
// on_request_done as the completion, and calls quit_if_nothing_pending as it
// returns.
#pragma once

#include <glib.h>

#include "event/event_library.h"

struct RunContext {
  RunContext() = default;
  // The context owns what its fields point to.
  ~RunContext();
  RunContext(const RunContext &) = delete;
  RunContext &operator=(const RunContext &) = delete;

  gchar *app_name = nullptr;       // -n / --app_name
  gchar *app_directory = nullptr;  // -d / --app_directory: the directory both passes list
  EventProducer *producer = nullptr;
  guint32 pending = 0;  // requests issued and not yet answered
  GMainLoop *loop = nullptr;
  gint32 mode = 0;     // nonzero in add mode, zero in remove mode
  gint32 success = 1;  // the passes set it; it alone decides the exit status

  guint32 issued = 0;  // requests issued in the whole run, answered or not
};

// Counts one request that a pass has just issued.
void count_request(RunContext *context);

// Completion of every add or remove request; |data| is the RunContext. A
// refused request is logged and counts as answered: the status never shows it.
void on_request_done(EventProducer *producer, gpointer data, GError *error);

// Ends the run's loop once no request is left unanswered.
void quit_if_nothing_pending(RunContext *context);
