/* Preloaded into the tool by the tests: records the system log calls at the
 * process boundary, in the file named by $LOG_CAPTURE_FILE, one line a call:
 *   openlog<TAB>ident<TAB>option<TAB>facility
 *   syslog<TAB>priority<TAB>message   (backslash and line feed escaped)
 *   journal<TAB>result<TAB>field<TAB>field...   (backslash, line feed, tab escaped)
 *   clock<TAB>openlog<TAB>ns, clock<TAB>exit<TAB>ns   (CLOCK_MONOTONIC)
 * The two clock lines time the run from the tool's own start-up to its exit,
 * which a wrapper such as valgrind slows down much less than it slows the
 * whole process. The fortified entry points are covered too. Nothing reaches
 * the real log.
 *
 * Whether the tool sees a journal is up to the test, never the host:
 * $LOG_CAPTURE_JOURNAL unset, the journal's socket is missing; "accept", it is
 * there and takes every entry; "refuse", it is there and each send fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

static void append(const char *line, size_t length) {
  const char *path = getenv("LOG_CAPTURE_FILE");
  if (path == NULL) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  /* One write per line keeps lines whole when several processes log. */
  ssize_t ignored = write(fd, line, length);
  (void)ignored;
  close(fd);
}

/* Appends |text| to |line| at |n| with backslash, line feed and tab escaped;
 * |line| has room for twice |length|. */
static size_t escape(char *line, size_t n, const char *text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\\' || c == '\n' || c == '\t') {
      line[n++] = '\\';
      line[n++] = (char)(c == '\n' ? 'n' : c == '\t' ? 't' : '\\');
    } else {
      line[n++] = c;
    }
  }
  return n;
}

__attribute__((format(printf, 2, 0))) static void record_message(int priority, const char *format,
                                                                 va_list args) {
  char *message = NULL;
  if (vasprintf(&message, format, args) < 0) return;
  size_t length = strlen(message);
  char *line = malloc(length * 2 + 64);
  if (line == NULL) {
    free(message);
    return;
  }
  size_t n = (size_t)sprintf(line, "syslog\t%d\t", priority);
  for (const char *p = message; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '\n') {
      line[n++] = '\\';
      line[n++] = *p == '\n' ? 'n' : '\\';
    } else {
      line[n++] = *p;
    }
  }
  line[n++] = '\n';
  append(line, n);
  free(line);
  free(message);
}

static long long now_ns(void) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static int opened = 0;

static void append_clock(const char *event) {
  char line[64];
  int n = snprintf(line, sizeof line, "clock\t%s\t%lld\n", event, now_ns());
  if (n > 0 && (size_t)n < sizeof line) append(line, (size_t)n);
}

void openlog(const char *ident, int option, int facility) {
  char *line = NULL;
  int n =
      asprintf(&line, "openlog\t%s\t%d\t%d\n", ident != NULL ? ident : "(null)", option, facility);
  if (n > 0) append(line, (size_t)n);
  free(line);
  if (!opened) append_clock("openlog");
  opened = 1;
}

/* Runs as the process exits normally; a crash or a kill leaves no line. */
__attribute__((destructor)) static void on_exit_clock(void) {
  if (opened) append_clock("exit");
}

void closelog(void) {}

void vsyslog(int priority, const char *format, va_list args) {
  record_message(priority, format, args);
}

void syslog(int priority, const char *format, ...) {
  va_list args;
  va_start(args, format);
  record_message(priority, format, args);
  va_end(args);
}

void __vsyslog_chk(int priority, int flag, const char *format, va_list args) {
  (void)flag;
  record_message(priority, format, args);
}

void __syslog_chk(int priority, int flag, const char *format, ...) {
  (void)flag;
  va_list args;
  va_start(args, format);
  record_message(priority, format, args);
  va_end(args);
}

static const char journal_socket[] = "/run/systemd/journal/socket";

/* The tool looks for the journal's socket before it sends; every other path
 * goes to the C library. */
int access(const char *path, int mode) {
  if (strcmp(path, journal_socket) == 0) {
    if (getenv("LOG_CAPTURE_JOURNAL") != NULL) return 0;
    errno = ENOENT;
    return -1;
  }
  void *symbol = dlsym(RTLD_NEXT, "access");
  int (*real)(const char *, int) = NULL;
  memcpy(&real, &symbol, sizeof real); /* ISO C has no object-to-function cast */
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(path, mode);
}

/* libsystemd's native-protocol send: records the fields, one per vector. */
int sd_journal_sendv(const struct iovec *iov, int n) {
  const char *mode = getenv("LOG_CAPTURE_JOURNAL");
  int result = mode != NULL && strcmp(mode, "accept") == 0 ? 0 : -ECONNREFUSED;
  size_t length = 64;
  for (int i = 0; i < n; ++i) length += iov[i].iov_len * 2 + 1;
  char *line = malloc(length);
  if (line == NULL) return -ENOMEM;
  size_t at = (size_t)sprintf(line, "journal\t%d", result);
  for (int i = 0; i < n; ++i) {
    line[at++] = '\t';
    at = escape(line, at, (const char *)iov[i].iov_base, iov[i].iov_len);
  }
  line[at++] = '\n';
  append(line, at);
  free(line);
  return result;
}
