// What a caller of the tree loader learns of a document beside its tree, as
// the loader parses it: where each element's markup stands, the comments, how
// text was written, the encoding. Places are byte offsets into the text;
// TextPositions (xml/text_positions.h) turns them into lines and columns. A
// loader without an observer records none of it and sets none of the
// parser's handlers that would tell it.
#pragma once

#include <glib.h>

#include <cstdint>
#include <span>
#include <string_view>

#include <xmlnode/xmlnode.h>

// How a piece of an element's text is written in the file.
enum class XmlTextKind : std::uint8_t {
  kPlain,      // as it is
  kCdata,      // inside a CDATA section
  kReference,  // a character reference (&#x20;) or a predefined entity (&amp;)
};

class XmlObserver {
 public:
  virtual ~XmlObserver() = default;

  // Bytes that the loader keeps beside each element of the tree for the
  // observer, zeroed, aligned for a pointer: xml_element_room gives them for
  // as long as the tree lives. Asked once per document.
  virtual gsize element_room() const { return 0; }

  // Before anything else: the text about to be parsed, whose bytes the
  // offsets below count. It lasts until the load returns.
  virtual void document_start(std::string_view /*text*/) {}

  // The XML declaration, with the encoding it names, or NULL.
  virtual void xml_declaration(const gchar * /*encoding*/) {}

  // An element's start tag, from its '<' to just past its '>'. |node| is in
  // the tree with its name and attributes, but no body yet; |attribute_uris|
  // holds the namespace URI of each of its attributes in order, NULL for one
  // in none, each kept as long as the tree.
  virtual void element_start(const XmlNode * /*node*/, gsize /*start*/, gsize /*tag_end*/,
                             std::span<const gchar *const> /*attribute_uris*/) {}

  // The element's end: where its body ends (its end tag's '<'; for an empty
  // element tag, where that ends) and just past its end tag. Its body is set.
  virtual void element_end(const XmlNode * /*node*/, gsize /*body_end*/, gsize /*end*/) {}

  // Character data of the innermost open element |element|, in the order of
  // the text. |body_offset| bytes of the element's body, as the loader keeps
  // it, come before it. The loader trims each body of the XML white space
  // around it, however it was written: plain white space before the body
  // starts is dropped without a word; any other text is told.
  virtual void text(const XmlNode * /*element*/, std::string_view /*text*/, XmlTextKind /*kind*/,
                    gsize /*body_offset*/) {}

  // A comment, with where its "<!--" begins.
  virtual void comment(const gchar * /*text*/, gsize /*start*/) {}
};

// The room beside |node|, an element of a tree loaded with an observer that
// asked for some.
void *xml_element_room(const XmlNode *node);
