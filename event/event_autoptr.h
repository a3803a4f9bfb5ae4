// Owner types for the event library's handles, so that every path releases them.
#pragma once

#include "event/event_producer.h"

G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventProducer, event_producer_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(EventDeclaration, event_declaration_free)
