// The tool's table of problems, problems.def, in the forms the code uses:
// the enumerations LogKind and Code, a record for each, and a format constant
// for each line and each warning.
#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

enum class LogKind : std::uint8_t {
#define EDH_LINE(name, ...) k##name,
#define EDH_ERROR(name, ...) k##name,
#define EDH_WARNING(...)
#include "problems/problems.def"
#undef EDH_LINE
#undef EDH_ERROR
#undef EDH_WARNING
};

enum class Severity : std::uint8_t { kError, kWarning };

// Errors first, then warnings, each in the order of the table.
enum class Code : std::uint8_t {
#define EDH_LINE(...)
#define EDH_ERROR(name, code_name, ...) k##code_name,
#define EDH_WARNING(...)
#include "problems/problems.def"
#undef EDH_ERROR
#undef EDH_WARNING
#define EDH_ERROR(...)
#define EDH_WARNING(code_name, ...) k##code_name,
#include "problems/problems.def"
#undef EDH_LINE
#undef EDH_ERROR
#undef EDH_WARNING
};

struct CodeInfo {
  Code code;
  const char *name;  // stable, kebab-case
  Severity severity;
  const char *format;   // the message's printf format: for an error, its line's
  LogKind line;         // an error's line; for a warning, none (the first kind)
  const char *meaning;  // what the diagnostic says
  const char *device;   // what add mode and the event system do with such a file
  const char *fix;      // how to fix it
};

inline constexpr CodeInfo kCodes[] = {
#define EDH_LINE(...)
#define EDH_ERROR(name, code_name, id, format, subject, meaning, action, code, code_meaning, \
                  device, fix)                                                               \
  {Code::k##code_name, code, Severity::kError, format, LogKind::k##name, code_meaning, device, fix},
#define EDH_WARNING(...)
#include "problems/problems.def"
#undef EDH_ERROR
#undef EDH_WARNING
#define EDH_ERROR(...)
#define EDH_WARNING(code_name, code, format, code_meaning, device, fix) \
  {Code::k##code_name, code, Severity::kWarning, format, LogKind{}, code_meaning, device, fix},
#include "problems/problems.def"
#undef EDH_LINE
#undef EDH_ERROR
#undef EDH_WARNING
};

struct LogKindInfo {
  LogKind kind;
  const char *name;        // the enumerator's name without its k
  const char *message_id;  // MESSAGE_ID
  const char *format;      // the line's printf format
  const char *subject;     // the catalog entry's subject
  const char *meaning;     // paragraphs separated by "\n\n"; @FIELD@ for a field
  const char *action;      // what to do about it
  const CodeInfo *code;    // the validator's error for the same fault, or NULL
};

inline constexpr LogKindInfo kLogKinds[] = {
#define EDH_LINE(name, id, format, subject, meaning, action) \
  {LogKind::k##name, #name, id, format, subject, meaning, action, nullptr},
#define EDH_ERROR(name, code_name, id, format, subject, meaning, action, ...) \
  {LogKind::k##name, #name,   id,     format,                                 \
   subject,          meaning, action, &kCodes[static_cast<std::size_t>(Code::k##code_name)]},
#define EDH_WARNING(...)
#include "problems/problems.def"
#undef EDH_LINE
#undef EDH_ERROR
#undef EDH_WARNING
};
inline constexpr std::size_t kLogKindCount = std::size(kLogKinds);

constexpr const LogKindInfo &log_kind_info(LogKind kind) {
  return kLogKinds[static_cast<std::size_t>(kind)];
}

constexpr const CodeInfo &code_info(Code code) {
  return kCodes[static_cast<std::size_t>(code)];
}

// The code named |name|, or NULL.
constexpr const CodeInfo *find_code(std::string_view name) {
  for (const CodeInfo &info : kCodes) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

constexpr const char *severity_name(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// The validator's code for the fault a line of |kind| reports, or NULL.
constexpr const CodeInfo *code_of(LogKind kind) {
  return log_kind_info(kind).code;
}

// The printf format of each kind of line, as a constant: a call that formats
// with it has its arguments checked by the compiler.
template <LogKind kKind>
struct LogFormat;
#define EDH_FORMAT_OF_LINE(name, id, format, ...) \
  template <>                                     \
  struct LogFormat<LogKind::k##name> {            \
    static constexpr char kText[] = format;       \
  };
#define EDH_LINE(name, id, format, ...) EDH_FORMAT_OF_LINE(name, id, format)
#define EDH_ERROR(name, code_name, id, format, ...) EDH_FORMAT_OF_LINE(name, id, format)
#define EDH_WARNING(...)
#include "problems/problems.def"
#undef EDH_LINE
#undef EDH_ERROR
#undef EDH_WARNING
#undef EDH_FORMAT_OF_LINE

// The same for each warning's message.
template <Code kCode>
struct WarningFormat;
#define EDH_LINE(...)
#define EDH_ERROR(...)
#define EDH_WARNING(code_name, code, format, ...) \
  template <>                                     \
  struct WarningFormat<Code::k##code_name> {      \
    static constexpr char kText[] = format;       \
  };
#include "problems/problems.def"
#undef EDH_LINE
#undef EDH_ERROR
#undef EDH_WARNING

// The text of a line of |kKind| as a new string, for a caller that hands it on
// before it is logged.
template <LogKind kKind, typename... Args>
gchar *log_kind_text(Args... args) {
  return g_strdup_printf(LogFormat<kKind>::kText, args...);
}

namespace problems_checks {

constexpr bool is_message_id(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

constexpr bool log_kinds_sound() {
  for (std::size_t i = 0; i < kLogKindCount; ++i) {
    if (!is_message_id(kLogKinds[i].message_id)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(kLogKinds[i].message_id) == kLogKinds[j].message_id) return false;
    }
  }
  return true;
}

constexpr bool codes_sound() {
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    if (static_cast<std::size_t>(kCodes[i].code) != i) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(kCodes[i].name) == kCodes[j].name) return false;
    }
  }
  return true;
}

}  // namespace problems_checks

static_assert(problems_checks::log_kinds_sound(),
              "problems.def: each MESSAGE_ID 32 lowercase hexadecimal digits, and none twice");
static_assert(problems_checks::codes_sound(), "problems.def: each code named once");
