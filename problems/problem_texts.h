// What is said about each problem of problems.def, for the programs that show
// it: the catalog and the docs (doc-sections), --explain and the SARIF
// rules (the validator). The tool itself logs lines and never shows these, so
// it does not include this header.
#pragma once

#include <iterator>

#include "problems/problems.h"

// A kind of line: its catalog entry, and the validator's code for the same
// fault when there is one.
struct LineText {
  LogKind kind;
  const char *message_id;
  const char *format;   // the line's printf format
  const char *subject;  // the catalog entry's subject
  const char *meaning;  // paragraphs separated by "\n\n"; @FIELD@ for a field
  const char *action;   // what to do about it
  bool has_code;        // whether the validator reports the fault as an error
};

inline constexpr LineText kLineTexts[] = {
#define EDH_LINE(Name, id, format, subject, meaning, action) \
  {LogKind::k##Name, id, format, subject, meaning, action, false},
#define EDH_ERROR(Name, code, id, format, subject, meaning, action, ...) \
  {LogKind::k##Name, id, format, subject, meaning, action, true},
#include "problems/problems.def"
};

// A code's explanation.
struct CodeText {
  Code code;
  const char *format;   // an error's line, or a warning's first message
  const char *meaning;  // what the diagnostic says
  const char *device;   // what add mode and the event system do with such a file
  const char *fix;      // how to fix it
};

inline constexpr CodeText kCodeTexts[] = {
#define EDH_CODE(Name, code, level, format, meaning, device, fix) \
  {Code::k##Name, format, meaning, device, fix},
#include "problems/problems.def"
};

constexpr const CodeText &code_text(Code code) {
  return kCodeTexts[static_cast<std::size_t>(code)];
}

// Every message of a warning, in the order of the table.
struct MessageText {
  Message message;
  Code code;
  const char *format;
};

inline constexpr MessageText kMessageTexts[] = {
#define EDH_WARNING(Name, code, format, ...) {Message::k##Name, Code::k##Name, format},
#define EDH_MESSAGE(Name, CodeName, format) {Message::k##Name, Code::k##CodeName, format},
#include "problems/problems.def"
};

static_assert(std::size(kLineTexts) == kLogKindCount);
static_assert(std::size(kCodeTexts) == std::size(kCodes));
