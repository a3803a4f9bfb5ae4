// The tool's log lines: to the systemd journal where there is one, with fields
// an operator can filter on, else to the system log exactly as syslog(3) would
// have them.
#pragma once

#include <glib.h>

// Every kind of line, with its format and MESSAGE_ID: problems/problems.def.
#include "problems/problems.h"

// Opens the system log for the tool's lines, under the tool's identifier
// ("Event declaration handler"), facility user, without options.
void log_open();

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

// Writes one warning line of |kind| with |format|, the kind's own. The
// journal gets the text without the line feed that ends some formats; where
// the journal cannot take it, the line goes to syslog(3) with |format| and the
// arguments as they are. Called through log_line<kind>.
void log_formatted_line(LogKind kind, const char *format, ...) G_GNUC_PRINTF(2, 3);

// Writes one warning line of |kKind|, its format filled in with |args|, which
// the compiler checks against it.
template <LogKind kKind, typename... Args>
void log_line(Args... args) {
  log_formatted_line(kKind, LogFormat<kKind>::kText, args...);
}

// The same for a line already formatted: |text| is data, sent as it is, and
// to syslog(3) as "%s".
void log_text(LogKind kind, const gchar *text);
