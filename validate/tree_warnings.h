// What add mode accepts in a loaded declaration file but hardly anyone means.
#pragma once

#include <unordered_set>
#include <vector>

#include <xmlnode/xmlnode.h>

#include "validate/diagnostic.h"

// The elements the reader reported an error on.
using FaultyNodes = std::unordered_set<const XmlNode *>;

// Appends the warnings of the tree at |root|, loaded with positions, to |out|.
// An Item with an error gets none: the reader did not read it to its end.
void collect_tree_warnings(const XmlNode *root, const FaultyNodes &faulty,
                           std::vector<Diagnostic> *out);
