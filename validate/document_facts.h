// What the validator learns of a file as the loader parses it, beside the
// tree: where each element's tags and body stand, which of them lost white
// space that the file protects, the comments and the element each stands
// before, the attributes' namespaces, and the encoding.
#pragma once

#include <glib.h>

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <xmlnode/xmlnode.h>

#include "xml/xml_observer.h"

struct ElementFacts {
  XmlPosition start;     // the start tag's '<'
  XmlPosition tag_end;   // just past the start tag's '>'
  XmlPosition body_end;  // where the body ends: the end tag's '<'
  XmlPosition end;       // just past the end tag
  // The loader trimmed white space off the body that the file protects on
  // purpose: written as a character reference (&#x20;) or inside CDATA.
  bool trimmed_protected_space;
};

// A comment: its text, where its "<!--" begins, and the element it stands
// directly before, or NULL. Between the two there may be white space (as it
// is, as character references, or in CDATA), empty CDATA sections, other
// comments and processing instructions, and nothing else.
struct CommentFacts {
  std::string text;
  XmlPosition position;
  const XmlNode *before;
};

class DocumentFacts : public XmlObserver {
 public:
  // The facts of |node|, an element of the tree these facts were taken of,
  // while it lives.
  static const ElementFacts &of(const XmlNode *node) {
    return *static_cast<const ElementFacts *>(xml_element_room(node));
  }

  // The namespace URI of |attribute| of the tree, or NULL when it is in none.
  // A prefix names no namespace by itself: "xsi:" may be bound to any URI.
  const gchar *attribute_namespace(const XmlAttribute *attribute) const;

  bool utf8_byte_order_mark() const { return utf8_byte_order_mark_; }
  // The XML declaration's encoding, or empty.
  const std::string &declared_encoding() const { return declared_encoding_; }
  std::span<const CommentFacts> comments() const { return comments_; }

  gsize element_room() const override { return sizeof(ElementFacts); }
  void document_start(bool utf8_byte_order_mark) override;
  void xml_declaration(const gchar *encoding) override;
  void element_start(const XmlNode *node, XmlPosition start, XmlPosition tag_end,
                     std::span<const gchar *const> attribute_uris) override;
  void element_end(const XmlNode *node, XmlPosition body_end, XmlPosition end) override;
  void text(std::string_view text, XmlTextKind kind) override;
  void comment(const gchar *text, XmlPosition start) override;

 private:
  // The protected white space of an open element's body as the loader builds
  // it: it drops leading white space as it comes, then trims the end.
  struct OpenBody {
    gsize length = 0;         // of the body kept so far
    gsize protected_end = 0;  // just past the last protected white space kept
    bool dropped = false;     // protected white space was dropped as leading
  };

  bool utf8_byte_order_mark_ = false;
  std::string declared_encoding_;
  std::vector<CommentFacts> comments_;
  std::vector<gsize> awaiting_;  // comments not yet followed by an element
  std::vector<OpenBody> open_;
  // Few attributes have a namespace: only those are kept.
  std::unordered_map<const XmlAttribute *, const gchar *> attribute_uris_;
};
