// The answers that a double of the event library owes its caller: the
// stand-in, the test's fake and the benchmark's copying library answer
// alike. Each answer is delivered once, from an idle source on the default
// main context, after the request call has returned; those still owed when
// the queue is freed are never delivered.
#pragma once

#include <event2/event_producer.h>
#include <glib.h>

struct AnswerQueue;

AnswerQueue *answer_queue_new(void);

// Cancels every answer still owed, then frees the queue.
void answer_queue_free(AnswerQueue *queue);

// Owes |done| an answer for |producer| with |user_data| and |error| (NULL for
// success). Takes |error|, and |payload|, which |payload_free| releases once
// the answer is delivered or cancelled. Without |done| both are released at
// once.
void answer_queue_push(AnswerQueue *queue, EventProducer *producer, RequestDone done,
                       gpointer user_data, GError *error, gpointer payload,
                       GDestroyNotify payload_free);
