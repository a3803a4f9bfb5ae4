#include "registry.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

#include "registry_name.h"
#include "unique_fd.h"

#ifndef EVENT2_REGISTRY_DIR_DEFAULT
#error "EVENT2_REGISTRY_DIR_DEFAULT must be set by the build"
#endif

namespace {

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

const gchar *registry_root(void) {
  const gchar *root = g_getenv("EVENT2_REGISTRY_DIR");
  return root != nullptr && *root != '\0' ? root : EVENT2_REGISTRY_DIR_DEFAULT;
}

gchar *registry_producer_dir(const gchar *producer_name) {
  g_autofree gchar *stem = registry_encode_name(producer_name);
  return g_build_filename(registry_root(), stem, nullptr);
}

gboolean registry_store(const gchar *dir, const gchar *file_name, const gchar *contents,
                        gsize length, GError **error) {
  // The temporary name starts with '.' and has no declaration suffix, so it is
  // never taken for a declaration, even when a killed run leaves it behind.
  // It names the writing process, so that leftovers can be told from the
  // files of runs still going.
  g_autofree gchar *temp_name = g_strdup_printf("%s%d-XXXXXX", kTempPrefix, getpid());
  g_autofree gchar *temp_path = g_build_filename(dir, temp_name, nullptr);
  UniqueFd fd(g_mkstemp_full(temp_path, O_WRONLY | O_CLOEXEC, 0644));
  if (!fd.valid() && errno == ENOENT) {
    // The directory is made on the first write only, not checked on each.
    if (g_mkdir_with_parents(dir, 0755) != 0) return fail_errno(error, errno, "cannot create", dir);
    g_free(temp_path);
    temp_path = g_build_filename(dir, temp_name, nullptr);
    fd.reset(g_mkstemp_full(temp_path, O_WRONLY | O_CLOEXEC, 0644));
  }
  if (!fd.valid()) return fail_errno(error, errno, "cannot create", temp_path);

  bool written = write_all(fd.get(), contents, length);
  int saved_errno = errno;
  if (!fd.close_checked() && written) {
    written = false;
    saved_errno = errno;
  }
  g_autofree gchar *path = g_build_filename(dir, file_name, nullptr);
  if (written && rename(temp_path, path) == 0) return TRUE;
  if (written) saved_errno = errno;
  g_unlink(temp_path);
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
