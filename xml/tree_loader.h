// Loads an XML file, or a text in memory, into an XmlNode tree on expat,
// strictly: on failure it says why and where the parser stopped. The XML node
// library's xmlnode_load_file is this loader, so every program of the project
// that loads through here reaches the same verdict. What a caller needs to
// know beyond the tree comes through an observer (xml/xml_observer.h).
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

#include <xmlnode/xmlnode.h>

#include "xml/text_positions.h"

class XmlObserver;

// Why a text did not load, and where the parser stopped.
struct XmlLoadError {
  std::string reason;
  XmlPosition position;
};

// Loads the file at |path|: the root of its tree, released with
// xml_tree_free, or NULL when it cannot be read, is not well-formed or
// declares or uses an entity; then |error|, when given, says why.
// |observer|, when given, is told of the document as it is parsed.
XmlNode *xml_tree_load(const gchar *path, XmlLoadError *error = nullptr,
                       XmlObserver *observer = nullptr);

// The same for |text|, the bytes of a file held in memory: the same tree and
// the same verdict as for a file of those bytes.
XmlNode *xml_tree_load_text(std::string_view text, XmlLoadError *error = nullptr,
                            XmlObserver *observer = nullptr);

// The encoding that the XML declaration at the start of |text| names, as the
// parser reads it, or empty when there is none or it names none. |text| is
// read as UTF-8 whatever it names: an editor's text before it is written out
// in that encoding.
std::string xml_declared_encoding(std::string_view text);

// Releases the tree whose root the loader returned.
void xml_tree_free(XmlNode *root);
