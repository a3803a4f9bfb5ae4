// The registry's file format: a declaration as GLib key file text.
#pragma once

#include <event2/event_producer.h>
#include <glib.h>

#include <string>

// Serialises |declaration|, registered as |name| by |producer_name|, in GLib's
// key file format.
std::string declaration_to_text(const EventDeclaration *declaration, const gchar *name,
                                const gchar *producer_name);
