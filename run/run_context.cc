/*
 * Keeps the count of unanswered requests, raised as a pass issues them and lowered by each
 * completion, and quits the loop at zero.
 */
#include "run/run_context.h"

#include "log/log_line.h"

RunContext::~RunContext() {
  // run_driver clears the producer once its loop has ended, so this frees it only on earlier
  // returns.
  if (producer != nullptr) event_producer_free(producer);
  if (loop != nullptr) g_main_loop_unref(loop);
  g_free(app_directory);
  g_free(app_name);
}

void on_request_done(EventProducer * /*producer*/, gpointer data, GError *error) {
  auto *context = static_cast<RunContext *>(data);
  context->pending -= 1;
  if (error != nullptr) {
    if (context->mode != 0) {
      log_line<LogKind::kAddRefused>(error->message);
    } else {
      log_line<LogKind::kRemoveRefused>(error->message);
    }
  }
  quit_if_nothing_pending(context);
}

void count_request(RunContext *context) {
  context->pending += 1;
  context->issued += 1;
}

void quit_if_nothing_pending(RunContext *context) {
  if (context->pending == 0) g_main_loop_quit(context->loop);
}
