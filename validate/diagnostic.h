// One finding of the validator, and the codes it may carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xml/tree_loader.h"

enum class Severity : std::uint8_t { kError, kWarning };

// Every kind of diagnostic; codes.cc gives each its stable name and its
// explanation.
enum class Code : std::uint8_t {
  // Errors: what add mode rejects.
  kLoadFailed,
  kWrongRoot,
  kWrongChild,
  kKeyAttribute,
  kKeyWithoutBody,
  kValueAttribute,
  kTagAttribute,
  kTagWithoutBody,
  kUnexpectedElement,
  // Warnings: what add mode accepts, but hardly anyone means.
  kNumberNotWhole,
  kNumberOutOfRange,
  kNumberOctal,
  kBooleanNot0Or1,
  kDoubleNotWhole,
  kDoubleOutOfRange,
  kItemWithoutKey,
  kKeyReplaced,
  kValueReplaced,
  kDuplicateKey,
  kDuplicateTag,
  kNamespacedElement,
  kIgnoredAttribute,
  kIgnoredChild,
  kIgnoredText,
  kNoItem,
  kDuplicateDeclaration,
  kEmptyDeclarationName,
  kNameWithoutXml,
  kNameAfterXml,
  kSkippedEntry,
};

struct Diagnostic {
  XmlPosition position;
  Code code;
  std::string message;
  // As reported: the code's own, until the run's settings have been applied.
  Severity severity = Severity::kWarning;
};

// The diagnostics of one file, under the path shown for it.
struct FileDiagnostics {
  std::string path;
  std::vector<Diagnostic> diagnostics;
  bool has_error = false;
};
