/* Preloaded into the tool by the tests: records the system log calls at the
 * process boundary, in the file named by $LOG_CAPTURE_FILE, one line a call:
 *   openlog<TAB>ident<TAB>option<TAB>facility
 *   syslog<TAB>priority<TAB>message   (backslash and line feed escaped)
 * The fortified entry points are covered too. Nothing reaches the real log. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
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

void openlog(const char *ident, int option, int facility) {
  char *line = NULL;
  int n =
      asprintf(&line, "openlog\t%s\t%d\t%d\n", ident != NULL ? ident : "(null)", option, facility);
  if (n > 0) append(line, (size_t)n);
  free(line);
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
