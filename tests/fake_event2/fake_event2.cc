// A scriptable fake of the event library: records every call and answers as
// the environment says. Same interface as the real library.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <event2/event_producer.h>
#include "fake_event2_control.h"

struct _EventProducer {
  GSList *answers;  // ids of the answer sources not yet delivered
  guint requests;   // add and remove requests so far
};

struct _EventDeclaration {
  gint flags;
};

namespace {

gboolean refuse_declarations = FALSE;

GPtrArray *calls() {
  static GPtrArray *all = g_ptr_array_new_with_free_func(g_free);
  return all;
}

const gchar *shown(const gchar *text) {
  return text != nullptr ? text : "<none>";
}

// Takes |line|.
void record(gchar *line) {
  if (const gchar *path = g_getenv("FAKE_EVENT2_CALLS")) {
    g_autofree gchar *with_newline = g_strconcat(line, "\n", nullptr);
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ssize_t ignored = write(fd, with_newline, strlen(with_newline));
      (void)ignored;
      close(fd);
    }
  }
  g_ptr_array_add(calls(), line);
}

struct Answer {
  EventProducer *producer;
  RequestDone done;
  gpointer user_data;
  gchar *failure;  // the error message, or NULL for success
  guint id;
};

void answer_free(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  g_free(answer->failure);
  g_free(answer);
}

gboolean deliver(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  answer->producer->answers =
      g_slist_remove(answer->producer->answers, GUINT_TO_POINTER(answer->id));
  g_autoptr(GError) error = nullptr;
  if (answer->failure != nullptr) {
    error = g_error_new_literal(g_quark_from_static_string("fake-event2"), 1, answer->failure);
  }
  answer->done(answer->producer, answer->user_data, error);
  return G_SOURCE_REMOVE;
}

void answer_later(EventProducer *producer, const gchar *request, const gchar *name,
                  RequestDone done, gpointer user_data) {
  const gchar *mode = g_getenv("FAKE_EVENT2_ANSWER");
  if (mode != nullptr && strcmp(mode, "silent") == 0) return;
  producer->requests += 1;
  if (mode != nullptr && strcmp(mode, "first") == 0 && producer->requests > 1) return;
  auto *answer = g_new0(Answer, 1);
  answer->producer = producer;
  answer->done = done;
  answer->user_data = user_data;
  if (mode != nullptr && strcmp(mode, "error") == 0) {
    answer->failure = g_strdup_printf("scripted failure to %s \"%s\"", request, shown(name));
  }
  answer->id = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, deliver, answer, answer_free);
  producer->answers = g_slist_prepend(producer->answers, GUINT_TO_POINTER(answer->id));
  // cppcheck-suppress memleak ; the idle source owns it and frees it with answer_free
}

}  // namespace

extern "C" {

const GPtrArray *fake_event2_calls(void) {
  return calls();
}

void fake_event2_reset(void) {
  g_ptr_array_set_size(calls(), 0);
  refuse_declarations = FALSE;
}

void fake_event2_refuse_declarations(gboolean refuse) {
  refuse_declarations = refuse;
}

EventProducer *event_producer_new(const gchar *name) {
  record(g_strdup_printf("producer_new %s", shown(name)));
  return g_new0(EventProducer, 1);
}

void event_producer_free(EventProducer *producer) {
  record(g_strdup("producer_free"));
  if (producer == nullptr) return;
  for (GSList *l = producer->answers; l != nullptr; l = l->next) {
    g_source_remove(GPOINTER_TO_UINT(l->data));
  }
  g_slist_free(producer->answers);
  g_free(producer);
}

gboolean event_producer_add_declaration(EventProducer *producer, const gchar *name,
                                        const EventDeclaration * /*declaration*/, RequestDone done,
                                        gpointer user_data) {
  record(g_strdup_printf("add %s", shown(name)));
  answer_later(producer, "add", name, done, user_data);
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
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN:
      record(g_strdup_printf("add_key_value %s %d %" G_GINT32_FORMAT, shown(key), type,
                             *static_cast<const gint32 *>(value)));
      break;
    case VALUE_TYPE_DOUBLE: {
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
