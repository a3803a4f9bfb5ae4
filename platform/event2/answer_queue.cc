#include "answer_queue.h"

struct AnswerQueue {
  GHashTable *sources;  // GSource * of every answer not yet delivered
};

namespace {

struct Answer {
  AnswerQueue *queue;
  EventProducer *producer;
  RequestDone done;
  gpointer user_data;
  GError *error;
  gpointer payload;
  GDestroyNotify payload_free;
};

void answer_free(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  g_clear_error(&answer->error);
  if (answer->payload_free != nullptr) answer->payload_free(answer->payload);
  g_free(answer);
}

gboolean deliver(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  // Forget the source first: the callback may free the producer, and the
  // queue with it.
  g_hash_table_remove(answer->queue->sources, g_main_current_source());
  answer->done(answer->producer, answer->user_data, answer->error);
  return G_SOURCE_REMOVE;
}

void source_drop(gpointer data) {
  auto *source = static_cast<GSource *>(data);
  g_source_destroy(source);
  g_source_unref(source);
}

}  // namespace

AnswerQueue *answer_queue_new(void) {
  auto *queue = g_new0(AnswerQueue, 1);
  queue->sources = g_hash_table_new_full(g_direct_hash, g_direct_equal, source_drop, nullptr);
  return queue;
}

void answer_queue_free(AnswerQueue *queue) {
  if (queue == nullptr) return;
  // Destroying the sources cancels every answer still owed.
  g_hash_table_unref(queue->sources);
  g_free(queue);
}

void answer_queue_push(AnswerQueue *queue, EventProducer *producer, RequestDone done,
                       gpointer user_data, GError *error, gpointer payload,
                       GDestroyNotify payload_free) {
  auto *answer = g_new0(Answer, 1);
  *answer = {queue, producer, done, user_data, error, payload, payload_free};
  if (done == nullptr) {
    answer_free(answer);
    return;
  }
  GSource *source = g_idle_source_new();
  g_source_set_callback(source, deliver, answer, answer_free);
  g_source_set_name(source, "event2 answer");
  g_hash_table_add(queue->sources, source);  // keeps our reference
  g_source_attach(source, nullptr);
  // cppcheck-suppress memleak ; the table holds the source, the source owns the answer
}
