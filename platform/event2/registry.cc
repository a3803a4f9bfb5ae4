#include "registry.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

#include "common/unique_fd.h"
#include "registry_name.h"

#ifndef EVENT2_REGISTRY_DIR_DEFAULT
#error "EVENT2_REGISTRY_DIR_DEFAULT must be set by the build"
#endif

namespace {

// The registry's root: $EVENT2_REGISTRY_DIR when set, else the built-in default.
const gchar *registry_root(void) {
  const gchar *root = g_getenv("EVENT2_REGISTRY_DIR");
  return root != nullptr && *root != '\0' ? root : EVENT2_REGISTRY_DIR_DEFAULT;
}

constexpr char kTempPrefix[] = ".tmp-";

gboolean fail_errno(GError **error, int saved_errno, const gchar *what, const gchar *path) {
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(saved_errno), "%s %s: %s", what, path,
              g_strerror(saved_errno));
  return FALSE;
}

gboolean write_all(int fd, const gchar *contents, gsize length) {
  while (length > 0) {
    ssize_t written = write(fd, contents, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return FALSE;
    }
    contents += written;
    length -= static_cast<gsize>(written);
  }
  return TRUE;
}

}  // namespace

gchar *registry_producer_dir(const gchar *producer_name) {
  g_autofree gchar *stem = registry_encode_name(producer_name);
  return g_build_filename(registry_root(), stem, nullptr);
}

namespace {

// Opens |dir| for the writes below it, making it on the first write only
// instead of checking it on each.
int open_producer_dir(const gchar *dir, GError **error) {
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    if (g_mkdir_with_parents(dir, 0755) != 0) {
      fail_errno(error, errno, "cannot create", dir);
      return -1;
    }
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) fail_errno(error, errno, "cannot create", dir);
  return fd;
}

// ".tmp-", a pid, '-', six letters and the NUL.
constexpr gsize kTempNameSize = sizeof kTempPrefix + 11 + 1 + 6;

// Creates a new temporary file in |dir_fd|, writes its name to |name| and
// returns its descriptor, or -1.
// The name starts with '.' and has no declaration suffix, so it is never taken
// for a declaration, even when a killed run leaves it behind. It names the
// writing process, so that leftovers can be told from the files of runs still
// going.
int create_temporary(int dir_fd, gchar (&name)[kTempNameSize]) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr guint32 kLetters = sizeof letters - 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    guint32 bits = g_random_int();
    gchar suffix[7] = {};
    for (gsize i = 0; i < 6; ++i, bits /= kLetters) suffix[i] = letters[bits % kLetters];
    g_snprintf(name, sizeof name, "%s%d-%s", kTempPrefix, static_cast<int>(getpid()), suffix);
    int fd = openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

gboolean registry_store(const gchar *dir, int *dir_fd, const gchar *file_name,
                        const gchar *contents, gsize length, GError **error) {
  // Files are named relative to the directory, opened once: walking the whole
  // path for each create and rename costs the kernel a tenth of the write.
  if (*dir_fd < 0) {
    *dir_fd = open_producer_dir(dir, error);
    if (*dir_fd < 0) return FALSE;
  }
  gchar temp_name[kTempNameSize];
  UniqueFd fd(create_temporary(*dir_fd, temp_name));
  if (!fd.valid()) {
    const int saved_errno = errno;
    g_autofree gchar *temp_path = g_build_filename(dir, temp_name, nullptr);
    return fail_errno(error, saved_errno, "cannot create", temp_path);
  }

  bool written = write_all(fd.get(), contents, length);
  int saved_errno = errno;
  if (!fd.close_checked() && written) {
    written = false;
    saved_errno = errno;
  }
  if (written && renameat(*dir_fd, temp_name, *dir_fd, file_name) == 0) return TRUE;
  if (written) saved_errno = errno;
  unlinkat(*dir_fd, temp_name, 0);
  g_autofree gchar *path = g_build_filename(dir, file_name, nullptr);
  return fail_errno(error, saved_errno, "cannot write", path);
}

gboolean registry_withdraw(const gchar *dir, const gchar *file_name, GError **error) {
  g_autofree gchar *path = g_build_filename(dir, file_name, nullptr);
  if (g_unlink(path) == 0) return TRUE;
  return fail_errno(error, errno, "cannot remove", path);
}

void registry_clean_leftovers(const gchar *dir) {
  g_autoptr(GDir) listing = g_dir_open(dir, 0, nullptr);
  if (listing == nullptr) return;
  while (const gchar *entry = g_dir_read_name(listing)) {
    if (!g_str_has_prefix(entry, kTempPrefix)) continue;
    gchar *end = nullptr;
    gint64 pid = g_ascii_strtoll(entry + strlen(kTempPrefix), &end, 10);
    if (pid <= 0 || pid > G_MAXINT || *end != '-') continue;
    // Only files of processes that are gone: a concurrent run's stay.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    g_autofree gchar *path = g_build_filename(dir, entry, nullptr);
    g_unlink(path);
  }
}
