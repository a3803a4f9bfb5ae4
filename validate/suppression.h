// Suppressions in a file: a comment that names warnings to silence, directly
// before an element, silences them on that element and inside it; before the
// root, in the whole file, its name included. Errors cannot be silenced, and
// what in a suppression silences nothing is itself a warning
// (unused-suppression), at its place.
#pragma once

#include <xmlnode/xmlnode.h>

#include "validate/diagnostic.h"
#include "validate/document_facts.h"

// How a suppression is written, as --help and the messages show it. This
// module is the one that reads it.
extern const char kSuppressionForm[];

// Reads the suppressions among the comments of a file, whose tree has the
// root |root| and the facts |facts|, into |file| while the tree lives. What
// in them cannot silence anything is an unused-suppression warning at once;
// every other code of the same comment still silences what it names.
void read_suppressions(const DocumentFacts &facts, const XmlNode *root, FileDiagnostics *file);

// Once every diagnostic of |file| is there: drops the warnings that its
// suppressions silence, then reports each code that silenced nothing.
void resolve_suppressions(FileDiagnostics *file);
