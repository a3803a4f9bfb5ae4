#include "run/add_pass.h"

#include "run/run_context.h"
#include "run/run_driver.h"

gboolean add_pass(gpointer data) {
  auto *context = static_cast<RunContext *>(data);
  quit_if_idle(context);
  return G_SOURCE_REMOVE;
}
