// Feeds arbitrary bytes as a declaration file through the XML node library,
// the reader and the builder, against the stand-in's declaration operations.
#include <glib.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "declaration/declaration_builder.h"

namespace {

// The input lives in a memory file, reached by path like any other file: no
// disk write per input.
int scratch_fd() {
  static int fd = memfd_create("declaration.xml", MFD_CLOEXEC);
  if (fd < 0) abort();
  return fd;
}

}  // namespace

// Log lines are dropped: each would otherwise cost a connection attempt to the
// system log or a journal entry, and the reader's messages are checked by the
// tests.
extern "C" void syslog(int, const char *, ...) {}
extern "C" void __syslog_chk(int, int, const char *, ...) {}
extern "C" void vsyslog(int, const char *, va_list) {}
extern "C" void __vsyslog_chk(int, int, const char *, va_list) {}
extern "C" int sd_journal_sendv(const struct iovec *, int) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = scratch_fd();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
  g_autofree gchar *path = g_strdup_printf("/proc/self/fd/%d", fd);
  event_declaration_free(read_declaration_file(path));
  return 0;
}
