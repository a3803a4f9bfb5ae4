// A scriptable fake of the event library: records every call and answers as
// the environment says. Same interface as the real library.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <event2/event_producer.h>
#include "fake_event2_control.h"
#include "platform/event2/answer_queue.h"

// Writes down each library call as one line of text and answers add and remove requests as
// FAKE_EVENT2_ANSWER says. A call hands its line to record, which keeps it in memory and, if
// FAKE_EVENT2_CALLS is set, also appends it to that file. Requests then go on to answer_later,
// which puts the outcome in the producer's queue. The list of calls and the refusal flag are
// shared by the whole process, so tests in one process reset them in between.
struct _EventProducer {
  AnswerQueue *answers;  // the answers not yet delivered
  guint requests;        // add and remove requests so far
};

struct _EventDeclaration {
  // The only thing a declaration keeps; its keys, names and tags appear in the record of calls
  // alone.
  gint flags;
};

namespace {

gboolean refuse_declarations = FALSE;

GPtrArray *calls() {
  static GPtrArray *all = g_ptr_array_new_with_free_func(g_free);
  return all;
}

// Passing NULL to %s is undefined in C, so absent text is spelled out.
const gchar *shown(const gchar *text) {
  return text != nullptr ? text : "<none>";
}

// Takes |line|.
void record(gchar *line) {
  if (const gchar *path = g_getenv("FAKE_EVENT2_CALLS")) {
    g_autofree gchar *with_newline = g_strconcat(line, "\n", nullptr);
    // Opened and closed for each line, so the calls made so far are on file even if the process
    // ends abruptly. O_APPEND puts them after those of earlier runs.
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ssize_t ignored = write(fd, with_newline, strlen(with_newline));
      (void)ignored;
      close(fd);
    }
  }
  g_ptr_array_add(calls(), line);
}

void answer_later(EventProducer *producer, const gchar *request, const gchar *name,
                  RequestDone done, gpointer user_data) {
  const gchar *mode = g_getenv("FAKE_EVENT2_ANSWER");
  if (mode != nullptr && strcmp(mode, "silent") == 0) return;
  // Counted before the test for "first": request 1 passes, while request 2 has 2 > 1 and gets no
  // answer. An unset mode falls through to success, which is a null error.
  producer->requests += 1;
  if (mode != nullptr && strcmp(mode, "first") == 0 && producer->requests > 1) return;
  GError *error = nullptr;
  if (mode != nullptr && strcmp(mode, "error") == 0) {
    error = g_error_new(g_quark_from_static_string("fake-event2"), 1,
                        "scripted failure to %s \"%s\"", request, shown(name));
  }
  answer_queue_push(producer->answers, producer, done, user_data, error, nullptr, nullptr);
}

}  // namespace

extern "C" {

const GPtrArray *fake_event2_calls(void) {
  return calls();
}

void fake_event2_reset(void) {
  // Frees the lines but keeps the array, so a pointer from fake_event2_calls stays good while
  // strings read from it do not.
  g_ptr_array_set_size(calls(), 0);
  refuse_declarations = FALSE;
}

void fake_event2_refuse_declarations(gboolean refuse) {
  refuse_declarations = refuse;
}

EventProducer *event_producer_new(const gchar *name) {
  record(g_strdup_printf("producer_new %s", shown(name)));
  auto *producer = g_new0(EventProducer, 1);
  producer->answers = answer_queue_new();
  return producer;
}

void event_producer_free(EventProducer *producer) {
  record(g_strdup("producer_free"));
  // A null producer is still recorded. The queue is freed before the producer, which holds the
  // only pointer to it here.
  if (producer == nullptr) return;
  answer_queue_free(producer->answers);
  g_free(producer);
}

gboolean event_producer_add_declaration(EventProducer *producer, const gchar *name,
                                        const EventDeclaration * /*declaration*/, RequestDone done,
                                        gpointer user_data) {
  record(g_strdup_printf("add %s", shown(name)));
  answer_later(producer, "add", name, done, user_data);
  // TRUE says that the request was accepted, even in silent mode, where no answer is queued.
  return TRUE;
}

gboolean event_producer_remove_declaration(EventProducer *producer, const gchar *name,
                                           RequestDone done, gpointer user_data) {
  record(g_strdup_printf("remove %s", shown(name)));
  answer_later(producer, "remove", name, done, user_data);
  return TRUE;
}

EventDeclaration *event_declaration_new(gint flags) {
  record(g_strdup_printf("new %d", flags));
  // Refused after recording, so the attempt still shows up as a "new" line.
  if (refuse_declarations) return nullptr;
  auto *declaration = g_new0(EventDeclaration, 1);
  declaration->flags = flags;
  return declaration;
}

void event_declaration_free(EventDeclaration *declaration) {
  record(g_strdup("free"));
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration * /*declaration*/, const gchar *key,
                                   ValueType type) {
  record(g_strdup_printf("add_key %s %d", shown(key), type));
  return key != nullptr;
}

gboolean event_declaration_add_key_value(EventDeclaration * /*declaration*/, const gchar *key,
                                         gconstpointer value, ValueType type) {
  // The type decides how the untyped pointer is read: as 32 bits for integers and booleans, giving
  // lines such as "add_key_value level 1 16". With VALUE_TYPE_NONE it is not read.
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN:
      record(g_strdup_printf("add_key_value %s %d %" G_GINT32_FORMAT, shown(key), type,
                             *static_cast<const gint32 *>(value)));
      break;
    case VALUE_TYPE_DOUBLE: {
      // g_ascii_dtostr writes a decimal point in any locale, which keeps the lines comparable.
      gchar text[G_ASCII_DTOSTR_BUF_SIZE];
      record(
          g_strdup_printf("add_key_value %s %d %s", shown(key), type,
                          g_ascii_dtostr(text, sizeof text, *static_cast<const double *>(value))));
      break;
    }
    case VALUE_TYPE_STRING:
      record(g_strdup_printf("add_key_value %s %d %s", shown(key), type,
                             static_cast<const gchar *>(value)));
      break;
    case VALUE_TYPE_NONE: record(g_strdup_printf("add_key_value %s %d", shown(key), type)); break;
  }
  return key != nullptr;
}

gboolean event_declaration_set_nice_names(EventDeclaration * /*declaration*/, const gchar *key,
                                          const gchar *key_nice_name,
                                          const gchar *value_nice_name) {
  record(g_strdup_printf("set_nice_names %s %s %s", shown(key), shown(key_nice_name),
                         shown(value_nice_name)));
  return key != nullptr;
}

gboolean event_declaration_set_name_space(EventDeclaration * /*declaration*/, const gchar *key,
                                          const gchar *name_space) {
  record(g_strdup_printf("set_name_space %s %s", shown(key), shown(name_space)));
  return key != nullptr;
}

gboolean event_declaration_add_key_tag(EventDeclaration * /*declaration*/, const gchar *key,
                                       const gchar *tag) {
  record(g_strdup_printf("add_key_tag %s %s", shown(key), shown(tag)));
  return key != nullptr;
}

}  // extern "C"
