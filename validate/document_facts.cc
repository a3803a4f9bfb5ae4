/*
 * Gathers facts about a document from the parser's callbacks and answers questions about places
 * and namespaces from them. document_start has to come first, because it creates the position
 * table that the others use. element_start, text and element_end then fill the ElementFacts stored
 * in the node's own room, so body gives a meaningful end only after element_end. Comments wait in
 * awaiting_ until an element follows or something else ends the wait.
 */
#include "validate/document_facts.h"

namespace {

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

XmlSpan start_tag(const DocumentFacts &facts, const XmlNode *node) {
  const ElementFacts &element = DocumentFacts::of(node);
  return {facts.position(element.start), facts.position(element.tag_end)};
}

XmlSpan body(const DocumentFacts &facts, const XmlNode *node) {
  const ElementFacts &element = DocumentFacts::of(node);
  return {facts.position(element.tag_end), facts.position(element.body_end)};
}

const gchar *DocumentFacts::attribute_namespace(const XmlAttribute *attribute) const {
  if (attribute_uris_.empty()) return nullptr;  // the common case: no hash then
  auto found = attribute_uris_.find(attribute);
  return found != attribute_uris_.end() ? found->second : nullptr;
}

void DocumentFacts::document_start(std::string_view text) {
  text_ = text;
  positions_ = std::make_unique<TextPositions>(text_);
}

void DocumentFacts::xml_declaration(const gchar *encoding) {
  if (encoding == nullptr) return;
  declared_encoding_ = encoding;
  positions_->set_encoding(encoding);
}

void DocumentFacts::element_start(const XmlNode *node, gsize start, gsize tag_end,
                                  std::span<const gchar *const> attribute_uris) {
  auto *facts = static_cast<ElementFacts *>(xml_element_room(node));
  // The loader refuses texts of 2 GB or more: an offset fits 32 bits.
  facts->start = static_cast<guint32>(start);
  facts->tag_end = static_cast<guint32>(tag_end);
  for (const gsize comment : awaiting_) comments_[comment].before = node;
  awaiting_.clear();
  std::size_t i = 0;
  // URIs are paired with attributes by position, so both lists must have the same order.
  // Attributes without a URI get no entry, which attribute_namespace reports as NULL.
  for (GList *a = node->attributes; a != nullptr; a = a->next, ++i) {
    if (i < attribute_uris.size() && attribute_uris[i] != nullptr)
      attribute_uris_.emplace(static_cast<const XmlAttribute *>(a->data), attribute_uris[i]);
  }
}

void DocumentFacts::element_end(const XmlNode *node, gsize body_end, gsize end) {
  auto *facts = static_cast<ElementFacts *>(xml_element_room(node));
  facts->body_end = static_cast<guint32>(body_end);
  facts->end = static_cast<guint32>(end);
  // A comment directly before an end tag stands before no element, so its before pointer stays
  // NULL.
  awaiting_.clear();
  // The loader's body has no white space at its start, and is what was kept
  // less the white space at its end.
  const gsize kept = node->body != nullptr ? strlen(node->body) : 0;
  // For "on&#x20;" the protected space ends at 3 but only 2 bytes were kept, so it was trimmed.
  // For "on&#x20;x" 4 bytes were kept and the space survived.
  facts->trimmed_protected_space =
      facts->protected_space_dropped || facts->protected_space_end > kept;
}

void DocumentFacts::text(const XmlNode *element, std::string_view text, XmlTextKind kind,
                         gsize body_offset) {
  if (!awaiting_.empty()) {
    for (const char c : text) {
      if (!is_xml_space(c)) {
        awaiting_.clear();  // text between: the comments stand before no element
        break;
      }
    }
  }
  if (kind == XmlTextKind::kPlain) return;
  auto *facts = static_cast<ElementFacts *>(xml_element_room(element));
  // Before the body starts, the loader drops leading white space.
  if (body_offset == 0) {
    std::size_t skipped = 0;
    while (skipped < text.size() && is_xml_space(text[skipped])) ++skipped;
    if (skipped > 0) facts->protected_space_dropped = true;
    text.remove_prefix(skipped);
  }
  // Scans backwards because only the last protected white space matters: if that one was kept, so
  // were those before it.
  for (std::size_t i = text.size(); i > 0; --i) {
    if (is_xml_space(text[i - 1])) {
      facts->protected_space_end = static_cast<guint32>(body_offset + i);
      break;
    }
  }
}

void DocumentFacts::comment(const gchar *text, gsize start) {
  comments_.push_back({text, start, nullptr});
  awaiting_.push_back(comments_.size() - 1);
}
