// A minimal event library for the benchmark, with the event library's C
// interface. It does what any client library must and no more: it copies
// what it is given, since the caller frees its strings and values as soon as
// a call returns, and it answers each request once, through an idle source
// on the default main context, after the call has returned. Nothing is
// checked, stored or written, so a run of the tool against it shows the
// tool's own cost.
//
// A declaration is kept as the record of its calls, one after the other in
// one buffer, the way a client library would marshal them into a message;
// a request copies that record and the declaration's name.
#include <cstring>

#include <event2/event_producer.h>

#include "platform/event2/answer_queue.h"

struct _EventProducer {
  gchar *name;
  AnswerQueue *answers;  // the answers not yet delivered
};

// The record of a declaration's calls. A plain buffer appended to in place:
// the library is the benchmark's yardstick, so each copy costs a memcpy and
// no more, and what the figures show is the tool's own work.
struct _EventDeclaration {
  guint8 *data;
  gsize length;
  gsize room;
};

namespace {

enum Call : guint8 { kKey = 1, kKeyValue, kNiceNames, kNameSpace, kTag };

// A buffer of records: a declaration's calls, or a request.
using Record = EventDeclaration;

void append_bytes(Record *out, const void *data, gsize length) {
  if (out->room - out->length < length) {
    while (out->room - out->length < length) out->room *= 2;
    out->data = static_cast<guint8 *>(g_realloc(out->data, out->room));
  }
  memcpy(out->data + out->length, data, length);
  out->length += length;
}

// A string with its terminating NUL; an absent one as a lone 0xFF, which no
// UTF-8 text starts with.
void append_string(Record *out, const gchar *text) {
  if (text == nullptr) {
    const guint8 absent = 0xFF;
    append_bytes(out, &absent, 1);
    return;
  }
  append_bytes(out, text, strlen(text) + 1);
}

// Starts the record of a call on |key|; false when it cannot be recorded.
bool begin_call(EventDeclaration *declaration, Call call, const gchar *key) {
  if (declaration == nullptr || key == nullptr) return false;
  const guint8 tag = call;
  append_bytes(declaration, &tag, 1);
  append_string(declaration, key);
  return true;
}

// Owes the success answer to a request; takes |request|, kept until then.
void answer_later(EventProducer *producer, RequestDone done, gpointer user_data, gpointer request) {
  answer_queue_push(producer->answers, producer, done, user_data, nullptr, request, g_free);
}

// The request: the name, then the declaration's calls, in one block
// allocated at their size.
gpointer request_of(const gchar *name, const EventDeclaration *declaration) {
  const gsize calls = declaration != nullptr ? declaration->length : 0;
  Record request{nullptr, 0, (name != nullptr ? strlen(name) + 1 : 1) + calls};
  request.data = static_cast<guint8 *>(g_malloc(request.room));
  append_string(&request, name);
  if (calls > 0) append_bytes(&request, declaration->data, calls);
  return request.data;
}

}  // namespace

extern "C" {

EventProducer *event_producer_new(const gchar *name) {
  auto *producer = g_new0(EventProducer, 1);
  producer->name = g_strdup(name);
  producer->answers = answer_queue_new();
  return producer;
}

void event_producer_free(EventProducer *producer) {
  if (producer == nullptr) return;
  answer_queue_free(producer->answers);  // cancels every answer still outstanding
  g_free(producer->name);
  g_free(producer);
}

gboolean event_producer_add_declaration(EventProducer *producer, const gchar *name,
                                        const EventDeclaration *declaration, RequestDone done,
                                        gpointer user_data) {
  if (producer == nullptr) return FALSE;
  answer_later(producer, done, user_data, request_of(name, declaration));
  return TRUE;
}

gboolean event_producer_remove_declaration(EventProducer *producer, const gchar *name,
                                           RequestDone done, gpointer user_data) {
  if (producer == nullptr) return FALSE;
  answer_later(producer, done, user_data, request_of(name, nullptr));
  return TRUE;
}

EventDeclaration *event_declaration_new(gint /*flags*/) {
  auto *declaration = g_new0(EventDeclaration, 1);
  declaration->room = 256;
  declaration->data = static_cast<guint8 *>(g_malloc(declaration->room));
  return declaration;
}

void event_declaration_free(EventDeclaration *declaration) {
  if (declaration == nullptr) return;
  g_free(declaration->data);
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key,
                                   ValueType type) {
  if (!begin_call(declaration, kKey, key)) return FALSE;
  const guint8 type_byte = static_cast<guint8>(type);
  append_bytes(declaration, &type_byte, 1);
  return TRUE;
}

gboolean event_declaration_add_key_value(EventDeclaration *declaration, const gchar *key,
                                         gconstpointer value, ValueType type) {
  if (value == nullptr || type == VALUE_TYPE_NONE) return FALSE;
  if (!begin_call(declaration, kKeyValue, key)) return FALSE;
  const guint8 type_byte = static_cast<guint8>(type);
  append_bytes(declaration, &type_byte, 1);
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN: append_bytes(declaration, value, sizeof(gint32)); break;
    case VALUE_TYPE_DOUBLE: append_bytes(declaration, value, sizeof(double)); break;
    case VALUE_TYPE_STRING: append_string(declaration, static_cast<const gchar *>(value)); break;
    case VALUE_TYPE_NONE: break;
  }
  return TRUE;
}

gboolean event_declaration_set_nice_names(EventDeclaration *declaration, const gchar *key,
                                          const gchar *key_nice_name,
                                          const gchar *value_nice_name) {
  if (!begin_call(declaration, kNiceNames, key)) return FALSE;
  append_string(declaration, key_nice_name);
  append_string(declaration, value_nice_name);
  return TRUE;
}

gboolean event_declaration_set_name_space(EventDeclaration *declaration, const gchar *key,
                                          const gchar *name_space) {
  if (!begin_call(declaration, kNameSpace, key)) return FALSE;
  append_string(declaration, name_space);
  return TRUE;
}

gboolean event_declaration_add_key_tag(EventDeclaration *declaration, const gchar *key,
                                       const gchar *tag) {
  if (tag == nullptr || !begin_call(declaration, kTag, key)) return FALSE;
  append_string(declaration, tag);
  return TRUE;
}

}  // extern "C"
