// Suppressions in the file: a comment
//   <!-- event-declaration-validate: ignore CODE[,CODE...] -->
// directly before an element silences those warnings on that element and
// inside it; before the root, in the whole file, its name included. Errors
// cannot be silenced, and a suppression that silences nothing is itself a
// warning (unused-suppression).
#pragma once

#include <xmlnode/xmlnode.h>

#include "validate/diagnostic.h"

// Reads the suppressions of the tree at |root|, loaded with positions, into
// |file| and drops the warnings of |file| they silence, while the diagnostics'
// nodes are those of the tree. A malformed one is an unused-suppression warning
// at once.
void apply_tree_suppressions(const XmlNode *root, FileDiagnostics *file);

// Once every diagnostic of |file| is there: the whole-file suppressions drop
// the warnings added since (such as those of the file's name), then each code
// of a suppression that silenced nothing becomes an unused-suppression warning.
void finish_suppressions(FileDiagnostics *file);
