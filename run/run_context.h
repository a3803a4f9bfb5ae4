// The state of one run, shared by the driver, the deadline, the directory pass
// and every completion; all of them run on the one main loop thread.
#pragma once

#include <glib.h>

#include "event/event_producer.h"

struct RunContext {
  gchar *app_name = nullptr;       // -n / --app_name
  gchar *app_directory = nullptr;  // -d / --app_directory: the directory both passes list
  EventProducer *producer = nullptr;
  guint32 pending = 0;  // requests issued and not yet answered
  GMainLoop *loop = nullptr;
  gint32 mode = 0;     // nonzero in add mode, zero in remove mode
  gint32 success = 1;  // the passes set it; it alone decides the exit status
};
