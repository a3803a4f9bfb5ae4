// The tool's log lines: to the systemd journal where there is one, with fields
// an operator can filter on, else to the system log exactly as syslog(3) would
// have them.
#pragma once

#include <glib.h>
#include <cstdint>

// Every kind of line the tool writes. Each has a MESSAGE_ID of its own and an
// entry in event-declaration-handler.catalog that explains it.
enum class LogKind : std::uint8_t {
  kFileNotLoaded,           // "Failed to load file: <path>"
  kUnexpectedRoot,          // "Expected Declaration, found <name>"
  kUnexpectedItem,          // "Expected Item, found <name>"
  kKeyAttribute,            // "Expected attribute "NameSpace" or "NiceName", found <name>"
  kKeyWithoutBody,          // ""key" element has no body"
  kValueAttribute,          // "Expected attribute "NiceName", found <name>"
  kTagAttribute,            // "Unexpected attribute: <name>"
  kTagWithoutBody,          // ""tag" element has no body"
  kUnexpectedElement,       // "Unexpected element: <name>"
  kFileNotParsed,           // "Failed to parse file: <path>"
  kUnknownValueType,        // "Unrecognized value type encountered"
  kInvalidDeclarationFile,  // "File <name> is not a valid declaration xml"
  kAddRefused,              // "Could not add declaration: <reason>"
  kRemoveRefused,           // "Could not remove declaration: <reason>"

  // "Could not open directory "<dir>" to add declarations: <reason>"
  kAddDirectoryNotOpened,
  // "Could not open directory "<dir>" to remove declarations: <reason>"
  kRemoveDirectoryNotOpened,
  kAddUnanswered,     // "Add requests unanswered at the deadline: <n> of <issued>"
  kRemoveUnanswered,  // "Remove requests unanswered at the deadline: <n> of <issued>"
};
inline constexpr int kLogKindCount = 18;

// The journal's MESSAGE_ID of |kind|: 32 lowercase hexadecimal digits.
const char *log_message_id(LogKind kind);

// Whether this build sends to the journal at all (libsystemd was found).
bool log_journal_built();

// While one lives, every line names the application (EDH_APP_NAME,
// EDH_APP_DIRECTORY). The strings are borrowed and must outlive it.
class LogApplicationScope {
 public:
  LogApplicationScope(const gchar *name, const gchar *directory);
  ~LogApplicationScope();
  LogApplicationScope(const LogApplicationScope &) = delete;
  LogApplicationScope &operator=(const LogApplicationScope &) = delete;

 private:
  const gchar *previous_name_;
  const gchar *previous_directory_;
};

// While one lives, every line names the file being read (EDH_FILE). The path
// is borrowed and must outlive it.
class LogFileScope {
 public:
  explicit LogFileScope(const gchar *path);
  ~LogFileScope();
  LogFileScope(const LogFileScope &) = delete;
  LogFileScope &operator=(const LogFileScope &) = delete;

 private:
  const gchar *previous_;
};

// Writes one warning line of |kind|. The journal gets the text without the
// line feed that ends some formats; where the journal cannot take it, the line
// goes to syslog(3) with |format| and the arguments as they are. |format| is
// always a constant of the caller's.
void log_line(LogKind kind, const char *format, ...) G_GNUC_PRINTF(2, 3);

// The same for a line already formatted: |text| is data, sent as it is, and
// to syslog(3) as "%s".
void log_text(LogKind kind, const gchar *text);
