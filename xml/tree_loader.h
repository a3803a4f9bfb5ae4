// Loads an XML file into an XmlNode tree on expat, optionally with where each
// element starts and, on failure, why the file did not load. The XML node
// library's xmlnode_load_file is this loader without positions, so every
// program of the project that loads through here reaches the same verdict.
#pragma once

#include <glib.h>
#include <cstdint>

#include <string>

#include <xmlnode/xmlnode.h>

// 1-based line and column; columns count characters, not bytes (a tab is one
// column). 0 and 0 when there is no place in the text to point at.
struct XmlPosition {
  guint32 line = 0;
  guint32 column = 0;
};

// Why a file did not load, and where the parser stopped.
struct XmlLoadError {
  std::string reason;
  XmlPosition position;
};

enum class XmlPositions : std::uint8_t {
  kSkip,    // no positions are kept (the XML node library's case)
  kRecord,  // each element's position is recorded, beside its node
};

// Loads the file at |path|: the root of its tree, released with
// xml_tree_free, or NULL when it cannot be read, is not well-formed or
// declares or uses an entity; then |error|, when given, says why.
XmlNode *xml_tree_load(const gchar *path, XmlPositions positions, XmlLoadError *error);

// Releases the tree whose root xml_tree_load returned.
void xml_tree_free(XmlNode *root);

// Whether the tree whose root xml_tree_load returned keeps positions.
bool xml_tree_has_positions(const XmlNode *root);

// Where the start tag of |node|, an element of a tree loaded with
// XmlPositions::kRecord, begins (its '<'). A tree loaded without positions
// has no room for them: asking one of its nodes is an error.
XmlPosition xml_node_position(const XmlNode *node);
