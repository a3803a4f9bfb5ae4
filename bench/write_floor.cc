// The floor of the registry's work: writes files of given names and sizes,
// each whole or absent (a temporary file, then a rename over the name), in
// one process and as cheaply as that can be done: one directory descriptor,
// one fixed temporary name, one buffer, four system calls per file.
//
//   write-floor --list DIR        prints "SIZE NAME" for each file of DIR
//                                 (a registry a real run wrote), not timed
//   write-floor LIST OUT_DIR      writes LIST's files into OUT_DIR, made if
//                                 missing; this is what is timed
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kTemporary[] = ".tmp-floor";

int fail(const char *what, const char *path) {
  (void)fprintf(stderr, "write-floor: %s %s: %s\n", what, path, g_strerror(errno));
  return 1;
}

int list(const char *dir) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDir) listing = g_dir_open(dir, 0, &error);
  if (listing == nullptr) {
    (void)fprintf(stderr, "write-floor: %s\n", error->message);
    return 1;
  }
  while (const gchar *entry = g_dir_read_name(listing)) {
    g_autofree gchar *path = g_build_filename(dir, entry, nullptr);
    struct stat info = {};
    if (stat(path, &info) != 0) return fail("cannot stat", path);
    if (S_ISREG(info.st_mode))
      (void)printf("%lld %s\n", static_cast<long long>(info.st_size), entry);
  }
  return 0;
}

bool write_all(int fd, const char *data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Writes |size| bytes of |data| as |name| in |dir|: open, write, close, rename.
bool write_one(int dir, const char *name, const char *data, size_t size) {
  int fd = openat(dir, kTemporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = write_all(fd, data, size);
  if (close(fd) != 0) written = false;
  return written && renameat(dir, kTemporary, dir, name) == 0;
}

int write_files(const char *list_path, const char *out_dir) {
  g_autofree gchar *text = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(list_path, &text, nullptr, &error)) {
    (void)fprintf(stderr, "write-floor: %s\n", error->message);
    return 1;
  }
  if (g_mkdir_with_parents(out_dir, 0755) != 0) return fail("cannot create", out_dir);
  int dir = open(out_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("cannot open", out_dir);
  std::string contents;
  for (gchar *line = text; *line != '\0';) {
    gchar *end = strchr(line, '\n');
    if (end != nullptr) *end = '\0';
    gchar *name = nullptr;
    const guint64 size = g_ascii_strtoull(line, &name, 10);
    if (name == line || *name != ' ') {
      (void)fprintf(stderr, "write-floor: bad line in %s: %s\n", list_path, line);
      close(dir);
      return 1;
    }
    ++name;
    if (contents.size() < size) contents.resize(size, 'x');
    if (!write_one(dir, name, contents.data(), size)) {
      close(dir);
      return fail("cannot write", name);
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  close(dir);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "--list") == 0) return list(argv[2]);
  if (argc == 3) return write_files(argv[1], argv[2]);
  (void)fprintf(stderr, "usage: write-floor --list DIR | write-floor LIST OUT_DIR\n");
  return 2;
}
