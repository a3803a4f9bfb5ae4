// What add mode accepts in a loaded declaration file but hardly anyone means.
#pragma once

#include <vector>

#include <xmlnode/xmlnode.h>

#include "declaration/declaration_format.h"
#include "validate/diagnostic.h"
#include "validate/document_facts.h"
#include "validate/first_keys.h"

// The warnings of one tree, told part by part as the reader judges it.
class TreeWarnings {
 public:
  // Appends to |out|; |facts| are those of the tree.
  TreeWarnings(const DocumentFacts &facts, std::vector<Diagnostic> *out)
      : facts_(facts), out_(out) {}

  // The Declaration, before its Items.
  void declaration(const XmlNode *root);
  // An Item that the reader read to its end without a problem. An Item with
  // one gets no warnings: the reader did not read it to its end.
  void item(const XmlNode *item);

 private:
  template <Message kMessage, typename... Args>
  void warn(const XmlNode *node, Args... args);
  template <Message kMessage, typename... Args>
  void warn_on_text(const XmlNode *node, Args... args);
  void warn_unread_parts(const XmlNode *node);
  void warn_children(const XmlNode *element);
  void check_value_text(const XmlNode *value, ValueType type);
  guint32 line_of(const XmlNode *node) const;

  const DocumentFacts &facts_;
  std::vector<Diagnostic> *out_;
  // Key name -> the Key element that first declared it in this file.
  FirstKeys keys_;
};
