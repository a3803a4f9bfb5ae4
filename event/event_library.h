// The event system's client library as the tool uses it: its C interface, and
// owner types for its handles so that every path releases them.
#pragma once

#include <event2/event_producer.h>

G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventProducer, event_producer_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventDeclaration, event_declaration_free)
