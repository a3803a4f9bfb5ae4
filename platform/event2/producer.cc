// Producers of the stand-in event library. A request is carried out on disk
// within the request call; only its answer waits for the default main context,
// so a run that stops waiting still leaves the registry as it asked.
#include <glib.h>
#include <unistd.h>
#include <cstdint>

#include <event2/event_producer.h>
#include "key_file_text.h"
#include "key_table.h"
#include "registry.h"
#include "registry_name.h"

static GQuark event2_error_quark() {
  return g_quark_from_static_string("event2-registry-error-quark");
}
#define EVENT2_ERROR (event2_error_quark())

enum Event2Error : std::uint8_t {
  EVENT2_ERROR_INVALID,
  EVENT2_ERROR_NOT_REGISTERED,
  EVENT2_ERROR_STORAGE
};

struct _EventProducer {
  gchar *name;
  gchar *dir;
  int dir_fd;           // |dir| once the first write opened it, else -1
  GHashTable *answers;  // GSource * of every answer not yet delivered
  gboolean cleaned;     // leftovers of killed runs were removed
};

namespace {

// Once per producer, before its first change to the registry.
void clean_once(EventProducer *producer) {
  if (producer->cleaned) return;
  producer->cleaned = TRUE;
  registry_clean_leftovers(producer->dir);
}

struct Answer {
  EventProducer *producer;
  RequestDone done;
  gpointer user_data;
  GError *error;
};

void answer_free(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  g_clear_error(&answer->error);
  g_free(answer);
}

gboolean deliver(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  // Forget the source first: the callback may free the producer.
  g_hash_table_remove(answer->producer->answers, g_main_current_source());
  answer->done(answer->producer, answer->user_data, answer->error);
  return G_SOURCE_REMOVE;
}

// Queues the answer to a request; takes |error|.
void answer_later(EventProducer *producer, RequestDone done, gpointer user_data, GError *error) {
  if (done == nullptr) {
    g_clear_error(&error);
    return;
  }
  auto *answer = g_new0(Answer, 1);
  *answer = {producer, done, user_data, error};
  GSource *source = g_idle_source_new();
  g_source_set_callback(source, deliver, answer, answer_free);
  g_source_set_name(source, "event2 answer");
  g_hash_table_add(producer->answers, source);  // keeps our reference
  g_source_attach(source, nullptr);
  // cppcheck-suppress memleak ; the source owns it and frees it with answer_free
}

// Names in messages are escaped so that a line never breaks or carries bytes
// that are not text.
gchar *printable(const gchar *name) {
  return g_strescape(name != nullptr ? name : "", nullptr);
}

GError *store(EventProducer *producer, const gchar *name, const EventDeclaration *declaration) {
  g_autofree gchar *shown = printable(name);
  if (name == nullptr || *name == '\0') {
    return g_error_new(EVENT2_ERROR, EVENT2_ERROR_INVALID,
                       "cannot add declaration \"%s\": the name is empty", shown);
  }
  if (declaration == nullptr) {
    return g_error_new(EVENT2_ERROR, EVENT2_ERROR_INVALID,
                       "cannot add declaration \"%s\": no declaration given", shown);
  }
  if (declaration->has_unnamed_key) {
    return g_error_new(EVENT2_ERROR, EVENT2_ERROR_INVALID,
                       "cannot add declaration \"%s\": a key was given without a name", shown);
  }
  const std::string text = declaration_to_text(declaration, name, producer->name);
  g_autofree gchar *file_name = registry_declaration_file_name(name);
  g_autoptr(GError) error = nullptr;
  if (!registry_store(producer->dir, &producer->dir_fd, file_name, text.data(), text.size(),
                      &error)) {
    return g_error_new(EVENT2_ERROR, EVENT2_ERROR_STORAGE, "cannot store declaration \"%s\": %s",
                       shown, error->message);
  }
  return nullptr;
}

GError *withdraw(EventProducer *producer, const gchar *name) {
  g_autofree gchar *shown = printable(name);
  g_autofree gchar *file_name = registry_declaration_file_name(name);
  g_autoptr(GError) error = nullptr;
  if (registry_withdraw(producer->dir, file_name, &error)) return nullptr;
  if (g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
    return g_error_new(EVENT2_ERROR, EVENT2_ERROR_NOT_REGISTERED,
                       "no declaration \"%s\" is registered for producer \"%s\"", shown,
                       producer->name);
  }
  return g_error_new(EVENT2_ERROR, EVENT2_ERROR_STORAGE, "cannot withdraw declaration \"%s\": %s",
                     shown, error->message);
}

void source_drop(gpointer data) {
  auto *source = static_cast<GSource *>(data);
  g_source_destroy(source);
  g_source_unref(source);
}

}  // namespace

extern "C" {

EventProducer *event_producer_new(const gchar *name) {
  auto *producer = g_new0(EventProducer, 1);
  producer->name = g_strdup(name != nullptr ? name : "");
  producer->dir = registry_producer_dir(producer->name);
  producer->dir_fd = -1;
  producer->answers = g_hash_table_new_full(g_direct_hash, g_direct_equal, source_drop, nullptr);
  return producer;
}

void event_producer_free(EventProducer *producer) {
  if (producer == nullptr) return;
  // Destroying the sources cancels every answer still outstanding.
  g_hash_table_unref(producer->answers);
  if (producer->dir_fd >= 0) close(producer->dir_fd);
  g_free(producer->dir);
  g_free(producer->name);
  g_free(producer);
}

gboolean event_producer_add_declaration(EventProducer *producer, const gchar *name,
                                        const EventDeclaration *declaration, RequestDone done,
                                        gpointer user_data) {
  if (producer == nullptr) return FALSE;
  clean_once(producer);
  answer_later(producer, done, user_data, store(producer, name, declaration));
  return TRUE;
}

gboolean event_producer_remove_declaration(EventProducer *producer, const gchar *name,
                                           RequestDone done, gpointer user_data) {
  if (producer == nullptr) return FALSE;
  clean_once(producer);
  answer_later(producer, done, user_data, withdraw(producer, name));
  return TRUE;
}

}  // extern "C"
