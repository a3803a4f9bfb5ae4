// Checks a loaded declaration file strictly and reads its Item elements.
#pragma once

#include <glib.h>

#include <xmlnode/xmlnode.h>

#include "declaration/declaration_problem.h"

// Walks the tree from |root| in document order and tells |walk| of every
// problem and of every Item read without one. After a problem |walk| decides:
// stop, or go on with the next Item (a wrong root always stops). Returns TRUE
// when no problem was found; then |items|, when given, receives the
// DeclarationItem records in document order (empty for an empty declaration),
// each owning copies of its strings. On FALSE nothing is left allocated.
gboolean read_declaration_tree(const XmlNode *root, DeclarationWalk *walk, GList **items);
