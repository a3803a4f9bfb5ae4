// What the validator learns of a file as the loader parses it, beside the
// tree: where each element's tags and body stand, which of them lost white
// space that the file protects, the comments and the element each stands
// before, the attributes' namespaces, and the encoding. Places are kept as
// byte offsets and turned into lines and columns only for what is reported.
#pragma once

#include <glib.h>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <xmlnode/xmlnode.h>

#include "validate/diagnostic.h"
#include "xml/text_positions.h"
#include "xml/xml_observer.h"

struct ElementFacts {
  guint32 start;     // the start tag's '<'
  guint32 tag_end;   // just past the start tag's '>'
  guint32 body_end;  // where the body ends: the end tag's '<'
  guint32 end;       // just past the end tag
  // While the element is open: how much of the body comes before the end of
  // the last protected white space kept.
  guint32 protected_space_end;
  // ... and whether protected white space was dropped before the body started.
  bool protected_space_dropped;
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
  gsize start;
  const XmlNode *before;
};

class DocumentFacts;

// Where the start tag of |node| stands, and where its body does.
XmlSpan start_tag(const DocumentFacts &facts, const XmlNode *node);
XmlSpan body(const DocumentFacts &facts, const XmlNode *node);

class DocumentFacts : public XmlObserver {
 public:
  // The facts of |node|, an element of the tree these facts were taken of,
  // while it lives.
  static const ElementFacts &of(const XmlNode *node) {
    return *static_cast<const ElementFacts *>(xml_element_room(node));
  }

  // The line and column of byte |offset| of the text, or its line alone.
  XmlPosition position(gsize offset) const { return positions_->at(offset); }
  guint32 line(gsize offset) const { return positions_->line_at(offset); }

  // The namespace URI of |attribute| of the tree, or NULL when it is in none.
  // A prefix names no namespace by itself: "xsi:" may be bound to any URI.
  const gchar *attribute_namespace(const XmlAttribute *attribute) const;

  bool utf8_byte_order_mark() const { return text_.rfind("\xEF\xBB\xBF", 0) == 0; }
  // The XML declaration's encoding, or empty.
  const std::string &declared_encoding() const { return declared_encoding_; }
  std::span<const CommentFacts> comments() const { return comments_; }

  gsize element_room() const override { return sizeof(ElementFacts); }
  void document_start(std::string_view text) override;
  void xml_declaration(const gchar *encoding) override;
  void element_start(const XmlNode *node, gsize start, gsize tag_end,
                     std::span<const gchar *const> attribute_uris) override;
  void element_end(const XmlNode *node, gsize body_end, gsize end) override;
  void text(const XmlNode *element, std::string_view text, XmlTextKind kind,
            gsize body_offset) override;
  void comment(const gchar *text, gsize start) override;

 private:
  std::string text_;  // the text parsed, kept for the positions
  std::unique_ptr<TextPositions> positions_;
  std::string declared_encoding_;
  std::vector<CommentFacts> comments_;
  std::vector<gsize> awaiting_;  // comments not yet followed by an element
  // Few attributes have a namespace: only those are kept.
  std::unordered_map<const XmlAttribute *, const gchar *> attribute_uris_;
};
