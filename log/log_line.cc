#include "log/log_line.h"

#include <syslog.h>

#include <cstdarg>
#include <string>

#ifdef EDH_HAVE_JOURNAL
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>
// The source location would name the build tree in every entry.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <array>
#include <cstring>

// Weak: a definition the process already has (a library that links
// libsystemd, or a test's interposer) is used as it is; otherwise the
// reference stays empty and libsystemd is loaded at the first journal line.
extern "C" int sd_journal_sendv(const struct iovec *iov, int n) __attribute__((weak));
#endif

namespace {

// The identifier of every line, on either path.
#define EDH_LOG_IDENT "Event declaration handler"

// What the current lines are about; borrowed from the scopes that set them.
// The tool has one thread.
const gchar *app_name = nullptr;
const gchar *app_directory = nullptr;
const gchar *file_path = nullptr;

#ifdef EDH_HAVE_JOURNAL

// "NAME=value". Values are bytes of any kind: sd_journal_sendv sends a value
// holding a line feed in the protocol's length-prefixed form.
std::string field(const char *name, const char *value) {
  std::string text(name);
  text += '=';
  text += value;
  return text;
}

// Where journald listens for the native protocol. sd_journal_sendv reports
// success when nothing is there, so its absence is tested first.
constexpr char kJournalSocket[] = "/run/systemd/journal/socket";

using JournalSend = int (*)(const struct iovec *iov, int n);

// libsystemd's sd_journal_sendv, or NULL when the library cannot be loaded.
// The library and the seven objects it brings cost a run that logs nothing
// about a fifth of its start-up, so it is loaded here, by the name its
// package installs, when the first line goes to the journal. The package
// still depends on it (the packaging adds the dependency the link used to
// record).
JournalSend journal_send() {
  static const JournalSend send = []() -> JournalSend {
    if (&sd_journal_sendv != nullptr) return &sd_journal_sendv;
    void *library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    void *symbol = dlsym(library, "sd_journal_sendv");
    JournalSend found = nullptr;
    static_assert(sizeof found == sizeof symbol);
    memcpy(&found, &symbol, sizeof found);  // POSIX allows it; ISO C++ has no cast
    // The library stays loaded for the life of the process: |found| is in it.
    // cppcheck-suppress resourceLeak
    return found;
  }();
  return send;
}

// Sends |message| to the journal; false when there is no journal to take it.
bool send_to_journal(LogKind kind, const gchar *message) {
  if (access(kJournalSocket, F_OK) != 0) return false;
  JournalSend send = journal_send();
  if (send == nullptr) return false;
  std::string text(message);
  // A journal entry is a line already: the line feed that ends a syslog-style
  // line would only show as a blank line, and journald drops it from lines
  // that reach it through the syslog socket too.
  if (!text.empty() && text.back() == '\n') text.pop_back();

  std::array<std::string, 8> fields = {
      "MESSAGE=" + text,
      field("MESSAGE_ID", log_message_id(kind)),
      "PRIORITY=4",         // LOG_WARNING
      "SYSLOG_FACILITY=1",  // LOG_USER
      "SYSLOG_IDENTIFIER=" EDH_LOG_IDENT,
  };
  size_t count = 5;
  if (app_name != nullptr) fields[count++] = field("EDH_APP_NAME", app_name);
  if (app_directory != nullptr) fields[count++] = field("EDH_APP_DIRECTORY", app_directory);
  if (file_path != nullptr) fields[count++] = field("EDH_FILE", file_path);

  std::array<iovec, 8> vector{};
  for (size_t i = 0; i < count; ++i) {
    vector[i].iov_base = fields[i].data();
    vector[i].iov_len = fields[i].size();
  }
  return send(vector.data(), static_cast<int>(count)) >= 0;
}

#endif

}  // namespace

void log_open() {
  openlog(EDH_LOG_IDENT, 0, LOG_USER);
}

bool log_journal_built() {
#ifdef EDH_HAVE_JOURNAL
  return true;
#else
  return false;
#endif
}

LogApplicationScope::LogApplicationScope(const gchar *name, const gchar *directory)
    : previous_name_(app_name), previous_directory_(app_directory) {
  app_name = name;
  app_directory = directory;
}

LogApplicationScope::~LogApplicationScope() {
  app_name = previous_name_;
  app_directory = previous_directory_;
}

LogFileScope::LogFileScope(const gchar *path) : previous_(file_path) {
  file_path = path;
}

LogFileScope::~LogFileScope() {
  file_path = previous_;
}

// C varargs, not a parameter pack: the compiler checks every caller's format
// against its arguments, and syslog gets them as they came.
void log_formatted_line(LogKind kind, const char *format, ...) {  // NOLINT(cert-dcl50-cpp)
  va_list args;
  va_start(args, format);
#ifdef EDH_HAVE_JOURNAL
  va_list copy;
  va_copy(copy, args);
  g_autofree gchar *message = g_strdup_vprintf(format, copy);
  va_end(copy);
  if (send_to_journal(kind, message)) {
    va_end(args);
    return;
  }
#else
  (void)kind;
#endif
  vsyslog(LOG_WARNING, format, args);
  va_end(args);
}

void log_text(LogKind kind, const gchar *text) {
#ifdef EDH_HAVE_JOURNAL
  if (send_to_journal(kind, text)) return;
#else
  (void)kind;
#endif
  syslog(LOG_WARNING, "%s", text);
}
