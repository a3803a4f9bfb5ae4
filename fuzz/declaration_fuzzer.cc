// Feeds arbitrary bytes as a declaration file through the XML node library,
// the reader and the builder, against the stand-in's declaration operations,
// and through the validator; aborts when the two disagree on the verdict or
// on the first problem.
#include <glib.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "declaration/declaration_builder.h"
#include "problems/problems.h"
#include "validate/file_check.h"

namespace {

// The input lives in a memory file, reached by path like any other file: no
// disk write per input.
int scratch_fd() {
  static int fd = memfd_create("declaration.xml", MFD_CLOEXEC);
  if (fd < 0) abort();
  return fd;
}

// The first line add mode's reader logs for the current input.
std::string first_line;
bool has_first_line = false;

G_GNUC_PRINTF(1, 0) void record(const char *format, va_list args) {
  if (has_first_line) return;
  g_autofree gchar *line = g_strdup_vprintf(format, args);
  first_line = line;
  has_first_line = true;
}

}  // namespace

// Log lines are kept in memory, never sent: each would otherwise cost a
// connection attempt to the system log or a journal entry. The journal refuses
// every line, so that each takes the syslog path and is recorded here.
extern "C" G_GNUC_PRINTF(2, 3) void syslog(int, const char *format, ...) {
  va_list args;
  va_start(args, format);
  record(format, args);
  va_end(args);
}
extern "C" G_GNUC_PRINTF(3, 4) void __syslog_chk(int, int, const char *format, ...) {
  va_list args;
  va_start(args, format);
  record(format, args);
  va_end(args);
}
extern "C" G_GNUC_PRINTF(2, 0) void vsyslog(int, const char *format, va_list args) {
  record(format, args);
}
extern "C" G_GNUC_PRINTF(3, 0) void __vsyslog_chk(int, int, const char *format, va_list args) {
  record(format, args);
}
extern "C" int sd_journal_sendv(const struct iovec *, int) {
  return -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = scratch_fd();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
  g_autofree gchar *path = g_strdup_printf("/proc/self/fd/%d", fd);
  has_first_line = false;
  EventDeclaration *declaration = read_declaration_file(path);
  const bool accepted = declaration != nullptr;
  event_declaration_free(declaration);

  FileDiagnostics checked = check_file(path, path);
  settle(&checked, SeverityPolicy());
  if (checked.rejected == accepted || checked.has_error() == accepted) {
    fprintf(stderr, "add mode %s the file, the validator %s\n", accepted ? "accepts" : "rejects",
            checked.has_error() ? "finds an error" : "finds none");
    abort();
  }
  // The same bytes from memory, as an editor's text, reach the same verdict.
  const std::string text(reinterpret_cast<const char *>(data), size);
  FileDiagnostics in_memory = check_file(path, path, &text);
  settle(&in_memory, SeverityPolicy());
  if (in_memory.rejected != checked.rejected ||
      in_memory.diagnostics.size() != checked.diagnostics.size()) {
    fprintf(stderr, "the validator reaches another verdict on the bytes in memory\n");
    abort();
  }
  if (accepted) return 0;
  for (const Diagnostic &d : checked.diagnostics) {
    if (d.level != Level::kError) continue;
    const std::string expected =
        d.code == Code::kLoadFailed ? std::string("Failed to load file: ") + path : d.message.str();
    if (first_line != expected) {
      fprintf(stderr, "add mode logs \"%s\", the validator reports \"%s\"\n", first_line.c_str(),
              expected.c_str());
      abort();
    }
    break;
  }
  return 0;
}
