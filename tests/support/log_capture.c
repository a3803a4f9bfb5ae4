/* Preloaded into the tool by the tests: records the system log calls at the
 * process boundary, in the file named by $LOG_CAPTURE_FILE, one line a call:
 *   openlog<TAB>ident<TAB>option<TAB>facility
 *   syslog<TAB>priority<TAB>message   (backslash and line feed escaped)
 *   clock<TAB>openlog<TAB>ns, clock<TAB>exit<TAB>ns   (CLOCK_MONOTONIC)
 * The two clock lines time the run from the tool's own start-up to its exit,
 * which a wrapper such as valgrind slows down much less than it slows the
 * whole process. The fortified entry points are covered too. Nothing reaches
 * the real log. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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
