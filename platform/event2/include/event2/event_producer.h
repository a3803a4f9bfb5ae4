/* The event system's client interface: producers that register and withdraw
 * event declarations, and the declarations themselves. The tool only calls
 * these; the library behind them is the platform's own or a stand-in. */
#ifndef EVENT_PRODUCER_H
#define EVENT_PRODUCER_H

#include <glib.h>

G_BEGIN_DECLS

typedef struct _EventProducer EventProducer;
typedef struct _EventDeclaration EventDeclaration;

/* The platform's interface fixes this type, and with it its size. */
/* NOLINTNEXTLINE(performance-enum-size) */
typedef enum {
  VALUE_TYPE_NONE = 0,
  VALUE_TYPE_INTEGER = 1,
  VALUE_TYPE_BOOLEAN = 2,
  VALUE_TYPE_DOUBLE = 3,
  VALUE_TYPE_STRING = 4
} ValueType;

/* error: NULL on success; owned by the library, valid only during the call */
typedef void (*RequestDone)(EventProducer *producer, gpointer user_data, GError *error);

EventProducer *event_producer_new(const gchar *name);
void event_producer_free(EventProducer *producer);
gboolean event_producer_add_declaration(EventProducer *producer, const gchar *name,
                                        const EventDeclaration *declaration, RequestDone done,
                                        gpointer user_data);
gboolean event_producer_remove_declaration(EventProducer *producer, const gchar *name,
                                           RequestDone done, gpointer user_data);

EventDeclaration *event_declaration_new(gint flags);
void event_declaration_free(EventDeclaration *declaration);
gboolean event_declaration_add_key(EventDeclaration *declaration, const gchar *key, ValueType type);
gboolean event_declaration_add_key_value(EventDeclaration *declaration, const gchar *key,
                                         gconstpointer value, ValueType type);
gboolean event_declaration_set_nice_names(EventDeclaration *declaration, const gchar *key,
                                          const gchar *key_nice_name, const gchar *value_nice_name);
gboolean event_declaration_set_name_space(EventDeclaration *declaration, const gchar *key,
                                          const gchar *name_space);
gboolean event_declaration_add_key_tag(EventDeclaration *declaration, const gchar *key,
                                       const gchar *tag);

G_END_DECLS

#endif /* EVENT_PRODUCER_H */
