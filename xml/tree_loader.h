// Loads an XML file into an XmlNode tree on expat, optionally with where each
// element starts and, on failure, why the file did not load. The XML node
// library's xmlnode_load_file is this loader without positions, so every
// program of the project that loads through here reaches the same verdict.
#pragma once

#include <glib.h>
#include <cstdint>

#include <span>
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
  kRecord,  // each element's position is recorded, beside its node, and
            // what the validator asks of a tree below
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

// The namespace URI of |attribute|, an attribute of a tree loaded with
// XmlPositions::kRecord, or NULL when it is in none. A prefix names no
// namespace by itself: "xsi:" may be bound to any URI.
const gchar *xml_attribute_namespace(const XmlAttribute *attribute);

// Whether trimming the body of |node|, an element of the tree at |root|
// loaded with XmlPositions::kRecord, dropped white space that the file
// protects on purpose: written as a character reference (&#x20;) or inside
// CDATA.
bool xml_tree_trimmed_protected_space(const XmlNode *root, const XmlNode *node);

// What the text of a document says of its encoding, for a tree loaded with
// XmlPositions::kRecord.
struct XmlEncodingFacts {
  bool utf8_byte_order_mark = false;  // the text starts with EF BB BF
  const gchar *declared = nullptr;    // the XML declaration's encoding, or NULL
};
XmlEncodingFacts xml_tree_encoding(const XmlNode *root);

// A comment of a tree loaded with XmlPositions::kRecord: its text, where its
// "<!--" begins, and the element it stands directly before (nothing but white
// space and other comments or processing instructions between), or NULL.
struct XmlComment {
  const gchar *text;
  XmlPosition position;
  const XmlNode *before;
};

// The comments of the tree at |root|, loaded with XmlPositions::kRecord, in
// document order, the prolog's included.
std::span<const XmlComment> xml_tree_comments(const XmlNode *root);
