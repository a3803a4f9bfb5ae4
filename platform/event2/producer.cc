// Producers of the stand-in event library. A request is carried out on disk
// within the request call; only its answer waits for the default main context,
// so a run that stops waiting still leaves the registry as it asked.
#include <glib.h>
#include <unistd.h>
#include <cstdint>

#include <event2/event_producer.h>
#include "answer_queue.h"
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
  int dir_fd;            // |dir| once the first write opened it, else -1
  AnswerQueue *answers;  // the answers not yet delivered
  gboolean cleaned;      // leftovers of killed runs were removed
};

namespace {

// Once per producer, before its first change to the registry.
void clean_once(EventProducer *producer) {
  if (producer->cleaned) return;
  producer->cleaned = TRUE;
  registry_clean_leftovers(producer->dir);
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

}  // namespace

extern "C" {

EventProducer *event_producer_new(const gchar *name) {
  auto *producer = g_new0(EventProducer, 1);
  producer->name = g_strdup(name != nullptr ? name : "");
  producer->dir = registry_producer_dir(producer->name);
  producer->dir_fd = -1;
  producer->answers = answer_queue_new();
  return producer;
}

void event_producer_free(EventProducer *producer) {
  if (producer == nullptr) return;
  answer_queue_free(producer->answers);  // cancels every answer still outstanding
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
  answer_queue_push(producer->answers, producer, done, user_data,
                    store(producer, name, declaration), nullptr, nullptr);
  return TRUE;
}

gboolean event_producer_remove_declaration(EventProducer *producer, const gchar *name,
                                           RequestDone done, gpointer user_data) {
  if (producer == nullptr) return FALSE;
  clean_once(producer);
  answer_queue_push(producer->answers, producer, done, user_data, withdraw(producer, name), nullptr,
                    nullptr);
  return TRUE;
}

}  // extern "C"
