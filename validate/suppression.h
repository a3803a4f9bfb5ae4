// Suppressions in a file: a comment that names warnings to silence, directly
// before an element, silences them on that element and inside it; before the
// root, in the whole file, its name included. Errors cannot be silenced, and
// what in a suppression silences nothing is itself a warning
// (unused-suppression), at its place.
#pragma once

#include <xmlnode/xmlnode.h>

#include <optional>
#include <string>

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

// The code actions' side: what an edit writes or removes.

// A comment of the document of |facts| from its "<!--" to just past its
// "-->".
XmlSpan comment_extent(const DocumentFacts &facts, const CommentFacts &comment);

// A suppression of |code| alone, as a new comment.
std::string suppression_comment(Code code);

// Where a code goes into a suppression, and what to insert there.
struct SuppressionInsert {
  XmlPosition at;
  std::string text;
};
// For |comment| written as a suppression: |code| added after its last entry;
// nothing for any other comment.
std::optional<SuppressionInsert> suppression_addition(const DocumentFacts &facts,
                                                      const CommentFacts &comment, Code code);

// For |comment| written as a suppression: what to delete to remove the entry
// that starts at |entry| and its separator; the entry alone when it is the
// only one; nothing when no entry starts there.
std::optional<XmlSpan> suppression_entry_removal(const DocumentFacts &facts,
                                                 const CommentFacts &comment, XmlPosition entry);
