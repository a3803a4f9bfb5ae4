// What the reader finds wrong in a declaration file, as a record for its
// caller: add mode logs it, the validator prints it with its position.
#pragma once

#include <glib.h>

#include <string>

#include <xmlnode/xmlnode.h>

#include "problems/problems.h"

struct DeclarationProblem {
  LogKind kind;         // the line add mode logs for it
  std::string message;  // its text
  const XmlNode *node;  // the offending element
};

// Receives each problem in document order; returns TRUE to read on (from the
// next Item), FALSE to stop at this one.
using DeclarationProblemHandler = gboolean (*)(const DeclarationProblem *problem, gpointer data);
