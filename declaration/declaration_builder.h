// Turns declaration files into event declarations.
#pragma once

#include <glib.h>

#include "event/event_library.h"

// One key per DeclarationItem of |items|, in list order, with its type,
// initial value, display names, name space and tags. NULL when the
// declaration cannot be created or an item has a value of no known type.
EventDeclaration *build_declaration(GList *items);

// Reads, checks and builds the declaration file at |path|. The caller owns
// the result; NULL, with the reasons logged, when the file is not a valid
// declaration file.
EventDeclaration *read_declaration_file(const gchar *path);
