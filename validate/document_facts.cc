#include "validate/document_facts.h"

namespace {

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

const gchar *DocumentFacts::attribute_namespace(const XmlAttribute *attribute) const {
  if (attribute_uris_.empty()) return nullptr;  // the common case: no hash then
  auto found = attribute_uris_.find(attribute);
  return found != attribute_uris_.end() ? found->second : nullptr;
}

void DocumentFacts::document_start(bool utf8_byte_order_mark) {
  utf8_byte_order_mark_ = utf8_byte_order_mark;
}

void DocumentFacts::xml_declaration(const gchar *encoding) {
  if (encoding != nullptr) declared_encoding_ = encoding;
}

void DocumentFacts::element_start(const XmlNode *node, XmlPosition start, XmlPosition tag_end,
                                  std::span<const gchar *const> attribute_uris) {
  auto *facts = static_cast<ElementFacts *>(xml_element_room(node));
  facts->start = start;
  facts->tag_end = tag_end;
  for (const gsize comment : awaiting_) comments_[comment].before = node;
  awaiting_.clear();
  open_.emplace_back();
  std::size_t i = 0;
  for (GList *a = node->attributes; a != nullptr; a = a->next, ++i) {
    if (i < attribute_uris.size() && attribute_uris[i] != nullptr)
      attribute_uris_.emplace(static_cast<const XmlAttribute *>(a->data), attribute_uris[i]);
  }
}

void DocumentFacts::element_end(const XmlNode *node, XmlPosition body_end, XmlPosition end) {
  auto *facts = static_cast<ElementFacts *>(xml_element_room(node));
  facts->body_end = body_end;
  facts->end = end;
  awaiting_.clear();
  // The loader's body has no white space at its start, and is what was kept
  // less the white space at its end.
  const OpenBody &body = open_.back();
  const gsize kept = node->body != nullptr ? strlen(node->body) : 0;
  facts->trimmed_protected_space = body.dropped || body.protected_end > kept;
  open_.pop_back();
}

void DocumentFacts::text(std::string_view text, XmlTextKind kind) {
  if (!awaiting_.empty()) {
    for (const char c : text) {
      if (!is_xml_space(c)) {
        awaiting_.clear();  // text between: the comments stand before no element
        break;
      }
    }
  }
  if (open_.empty()) return;
  OpenBody &body = open_.back();
  const bool is_protected = kind != XmlTextKind::kPlain;
  // Leading white space is dropped while the body is empty.
  if (body.length == 0) {
    std::size_t skipped = 0;
    while (skipped < text.size() && is_xml_space(text[skipped])) ++skipped;
    if (skipped > 0 && is_protected) body.dropped = true;
    text.remove_prefix(skipped);
  }
  if (is_protected) {
    for (std::size_t i = text.size(); i > 0; --i) {
      if (is_xml_space(text[i - 1])) {
        body.protected_end = body.length + i;
        break;
      }
    }
  }
  body.length += text.size();
}

void DocumentFacts::comment(const gchar *text, XmlPosition start) {
  comments_.push_back({text, start, nullptr});
  awaiting_.push_back(comments_.size() - 1);
}
