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
  kEncodingMismatch,
  kProtectedSpaceTrimmed,
  kUnusedSuppression,
};

struct Diagnostic {
  XmlPosition position;
  Code code;
  std::string message;
  // As reported: the code's own, until the run's settings have been applied.
  Severity severity = Severity::kWarning;
  // The element concerned, while its tree lives; NULL for the file as a whole.
  const XmlNode *node = nullptr;
};

// A suppression comment of a file: where it stands, the codes it names, and
// which of them silenced something.
struct Suppression {
  XmlPosition position;
  bool whole_file = false;  // before the root: the whole file, its name included
  std::vector<Code> codes;
  std::vector<bool> used;
};

// The diagnostics of one file, under the path shown for it.
struct FileDiagnostics {
  std::string path;
  std::vector<Diagnostic> diagnostics;
  bool has_error = false;
  std::vector<Suppression> suppressions;
};
