// What the reader finds in a declaration file as it walks it, for its
// caller: add mode logs the first problem, the validator prints every one with
// its position and checks the Items that have none.
#pragma once

#include <string>

#include <xmlnode/xmlnode.h>

#include "problems/problems.h"

struct DeclarationProblem {
  LogKind kind;         // the line add mode logs for it
  std::string message;  // its text
  const XmlNode *node;  // the offending element
};

// Told of the tree in document order, as the reader judges it.
class DeclarationWalk {
 public:
  virtual ~DeclarationWalk() = default;
  // A problem; true to read on from the next Item, false to stop at this one.
  virtual bool problem(const DeclarationProblem &problem) = 0;
  // The root is a Declaration without a namespace: its Items follow.
  virtual void declaration(const XmlNode * /*root*/) {}
  // An Item that the reader read to its end without a problem.
  virtual void item(const XmlNode * /*item*/) {}
};
