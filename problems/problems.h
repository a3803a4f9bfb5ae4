// The tool's table of problems, problems.def, in the forms that the programs
// use at run time: the enumerations LogKind, Code and Message, each line's
// MESSAGE_ID, each code's name and level, and a format constant for each line
// and each message. What is said about each problem (the catalog, --explain,
// the docs) is in problems/problem_texts.h, for the programs that show it.
#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

enum class LogKind : std::uint8_t {
#define EDH_LINE(Name, ...) k##Name,
#include "problems/problems.def"
};

// What a diagnostic counts as: the table gives each code kError or kWarning,
// and a run's settings may raise a warning or turn it off.
enum class Level : std::uint8_t { kError, kWarning, kOff };

// Errors first, then warnings, each in the order of the table.
enum class Code : std::uint8_t {
#define EDH_CODE(Name, ...) k##Name,
#include "problems/problems.def"
};

// Every message of a warning: its first, then its further ones.
enum class Message : std::uint8_t {
#define EDH_WARNING(Name, ...) k##Name,
#define EDH_MESSAGE(Name, ...) k##Name,
#include "problems/problems.def"
};

// The journal's MESSAGE_ID of each kind of line.
inline constexpr const char *kMessageIds[] = {
#define EDH_LINE(Name, id, ...) id,
#include "problems/problems.def"
};
inline constexpr std::size_t kLogKindCount = std::size(kMessageIds);

constexpr const char *log_message_id(LogKind kind) {
  return kMessageIds[static_cast<std::size_t>(kind)];
}

struct CodeInfo {
  Code code;
  const char *name;  // stable, kebab-case
  Level level;       // kError or kWarning
};

inline constexpr CodeInfo kCodes[] = {
#define EDH_CODE(Name, code, level, ...) {Code::k##Name, code, Level::level},
#include "problems/problems.def"
};

constexpr const CodeInfo &code_info(Code code) {
  return kCodes[static_cast<std::size_t>(code)];
}

// The validator's code for the fault a line of |kind| reports, or none for a
// line that reports no fault of a file.
struct LineCode {
  bool any;
  Code code;
};
inline constexpr LineCode kLineCodes[] = {
#define EDH_LINE(Name, ...) {false, Code{}},
#define EDH_ERROR(Name, ...) {true, Code::k##Name},
#include "problems/problems.def"
};
constexpr LineCode code_of(LogKind kind) {
  return kLineCodes[static_cast<std::size_t>(kind)];
}

// The code named |name|, or NULL.
constexpr const CodeInfo *find_code(std::string_view name) {
  for (const CodeInfo &info : kCodes) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

constexpr const char *level_name(Level level) {
  switch (level) {
    case Level::kError: return "error";
    case Level::kWarning: return "warning";
    case Level::kOff: break;
  }
  return "off";
}

// The printf format of each kind of line, as a constant: a call that formats
// with it has its arguments checked by the compiler.
template <LogKind kKind>
struct LogFormat;
#define EDH_LINE(Name, id, format, ...)     \
  template <>                               \
  struct LogFormat<LogKind::k##Name> {      \
    static constexpr char kText[] = format; \
  };
#include "problems/problems.def"

// The same for each message of a warning, with the code it belongs to.
template <Message kMessage>
struct MessageFormat;
#define EDH_MESSAGE_FORMAT(Name, CodeName, format)   \
  template <>                                        \
  struct MessageFormat<Message::k##Name> {           \
    static constexpr Code kCode = Code::k##CodeName; \
    static constexpr char kText[] = format;          \
  };
#define EDH_WARNING(Name, code, format, ...) EDH_MESSAGE_FORMAT(Name, Name, format)
#define EDH_MESSAGE(Name, CodeName, format) EDH_MESSAGE_FORMAT(Name, CodeName, format)
#include "problems/problems.def"
#undef EDH_MESSAGE_FORMAT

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

constexpr bool message_ids_sound() {
  for (std::size_t i = 0; i < kLogKindCount; ++i) {
    if (!is_message_id(kMessageIds[i])) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(kMessageIds[i]) == kMessageIds[j]) return false;
    }
  }
  return true;
}

constexpr bool codes_sound() {
  bool warnings = false;
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    if (static_cast<std::size_t>(kCodes[i].code) != i) return false;
    // Errors first: the table's errors precede its warnings.
    if (kCodes[i].level == Level::kWarning) warnings = true;
    if (warnings && kCodes[i].level != Level::kWarning) return false;
    if (kCodes[i].level == Level::kOff) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(kCodes[i].name) == kCodes[j].name) return false;
    }
  }
  return true;
}

}  // namespace problems_checks

static_assert(problems_checks::message_ids_sound(),
              "problems.def: each MESSAGE_ID 32 lowercase hexadecimal digits, and none twice");
static_assert(problems_checks::codes_sound(),
              "problems.def: each code named once, errors before warnings");
