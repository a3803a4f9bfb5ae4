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

struct _EventProducer {
  gchar *name;
  GHashTable *answers;  // GSource *, the answers not yet delivered
};

struct _EventDeclaration {
  GByteArray *calls;
};

namespace {

enum Call : guint8 { kKey = 1, kKeyValue, kNiceNames, kNameSpace, kTag };

void append_bytes(GByteArray *out, const void *data, gsize length) {
  g_byte_array_append(out, static_cast<const guint8 *>(data), static_cast<guint>(length));
}

// A string with its terminating NUL; an absent one as a lone 0xFF, which no
// UTF-8 text starts with.
void append_string(GByteArray *out, const gchar *text) {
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
  append_bytes(declaration->calls, &tag, 1);
  append_string(declaration->calls, key);
  return true;
}

struct Answer {
  EventProducer *producer;
  RequestDone done;
  gpointer user_data;
  GByteArray *request;  // the request's copy of the name and the declaration
};

void answer_free(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  g_byte_array_unref(answer->request);
  g_free(answer);
}

gboolean deliver(gpointer data) {
  auto *answer = static_cast<Answer *>(data);
  // Forget the source first: the callback may free the producer.
  g_hash_table_remove(answer->producer->answers, g_main_current_source());
  answer->done(answer->producer, answer->user_data, nullptr);
  return G_SOURCE_REMOVE;
}

// Queues the success answer to a request; takes |request|.
void answer_later(EventProducer *producer, RequestDone done, gpointer user_data,
                  GByteArray *request) {
  if (done == nullptr) {
    g_byte_array_unref(request);
    return;
  }
  auto *answer = g_new0(Answer, 1);
  *answer = {producer, done, user_data, request};
  GSource *source = g_idle_source_new();
  g_source_set_callback(source, deliver, answer, answer_free);
  g_hash_table_add(producer->answers, source);  // keeps our reference
  g_source_attach(source, nullptr);
  // cppcheck-suppress memleak ; the source owns it and frees it with answer_free
}

void source_drop(gpointer data) {
  auto *source = static_cast<GSource *>(data);
  g_source_destroy(source);
  g_source_unref(source);
}

GByteArray *request_of(const gchar *name, const EventDeclaration *declaration) {
  GByteArray *request = g_byte_array_new();
  append_string(request, name);
  if (declaration != nullptr) {
    append_bytes(request, declaration->calls->data, declaration->calls->len);
  }
  return request;
}

}  // namespace

extern "C" {

EventProducer *event_producer_new(const gchar *name) {
  auto *producer = g_new0(EventProducer, 1);
  producer->name = g_strdup(name);
  producer->answers = g_hash_table_new_full(g_direct_hash, g_direct_equal, source_drop, nullptr);
  return producer;
}

void event_producer_free(EventProducer *producer) {
  if (producer == nullptr) return;
  // Destroying the sources cancels every answer still outstanding.
  g_hash_table_unref(producer->answers);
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
  declaration->calls = g_byte_array_sized_new(4096);
  return declaration;
}

void event_declaration_free(EventDeclaration *declaration) {
  if (declaration == nullptr) return;
  g_byte_array_unref(declaration->calls);
  g_free(declaration);
}

gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key,
                                   ValueType type) {
  if (!begin_call(declaration, kKey, key)) return FALSE;
  const guint8 type_byte = static_cast<guint8>(type);
  append_bytes(declaration->calls, &type_byte, 1);
  return TRUE;
}

gboolean event_declaration_add_key_value(EventDeclaration *declaration, const gchar *key,
                                         gconstpointer value, ValueType type) {
  if (value == nullptr || type == VALUE_TYPE_NONE) return FALSE;
  if (!begin_call(declaration, kKeyValue, key)) return FALSE;
  const guint8 type_byte = static_cast<guint8>(type);
  append_bytes(declaration->calls, &type_byte, 1);
  switch (type) {
    case VALUE_TYPE_INTEGER:
    case VALUE_TYPE_BOOLEAN: append_bytes(declaration->calls, value, sizeof(gint32)); break;
    case VALUE_TYPE_DOUBLE: append_bytes(declaration->calls, value, sizeof(double)); break;
    case VALUE_TYPE_STRING:
      append_string(declaration->calls, static_cast<const gchar *>(value));
      break;
    case VALUE_TYPE_NONE: break;
  }
  return TRUE;
}

gboolean event_declaration_set_nice_names(EventDeclaration *declaration, const gchar *key,
                                          const gchar *key_nice_name,
                                          const gchar *value_nice_name) {
  if (!begin_call(declaration, kNiceNames, key)) return FALSE;
  append_string(declaration->calls, key_nice_name);
  append_string(declaration->calls, value_nice_name);
  return TRUE;
}

gboolean event_declaration_set_name_space(EventDeclaration *declaration, const gchar *key,
                                          const gchar *name_space) {
  if (!begin_call(declaration, kNameSpace, key)) return FALSE;
  append_string(declaration->calls, name_space);
  return TRUE;
}

gboolean event_declaration_add_key_tag(EventDeclaration *declaration, const gchar *key,
                                       const gchar *tag) {
  if (tag == nullptr || !begin_call(declaration, kTag, key)) return FALSE;
  append_string(declaration->calls, tag);
  return TRUE;
}

}  // extern "C"
