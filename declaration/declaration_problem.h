// What the reader finds wrong in a declaration file, as a record for its
// caller: add mode logs it, the validator prints it with its position.
#pragma once

#include <glib.h>
#include <cstdint>

#include <string>

#include <xmlnode/xmlnode.h>

enum class DeclarationProblemKind : std::uint8_t {
  kWrongRoot,          // the root is not an unqualified Declaration
  kWrongChild,         // a child of the root is not an unqualified Item
  kKeyAttribute,       // a Key attribute other than NameSpace or NiceName
  kKeyWithoutBody,     // a Key without text
  kValueAttribute,     // a value element whose first attribute is not NiceName
  kTagAttribute,       // a Tag with an attribute
  kTagWithoutBody,     // a Tag without text
  kUnexpectedElement,  // an element inside Item that the format does not have
};

struct DeclarationProblem {
  DeclarationProblemKind kind;
  std::string message;  // the text add mode logs for it
  const XmlNode *node;  // the offending element
};

// Receives each problem in document order; returns TRUE to read on (from the
// next Item), FALSE to stop at this one.
using DeclarationProblemHandler = gboolean (*)(const DeclarationProblem *problem, gpointer data);
