/* Preloaded by a test: the tool's first directory listing (g_dir_open, or
 * opendir, which GDir itself calls) first waits $STALL_MS milliseconds, so
 * that its directory pass outlasts the run's deadline. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <glib.h>
#include <stdlib.h>
#include <string.h>

static void stall_once(void) {
  static gboolean stalled = FALSE;
  const char *stall = getenv("STALL_MS");
  if (stall == NULL || stalled) return;
  stalled = TRUE;
  g_usleep((gulong)strtoul(stall, NULL, 10) * 1000);
}

GDir *g_dir_open(const gchar *path, guint flags, GError **error) {
  static GDir *(*real)(const gchar *, guint, GError **) = NULL;
  if (real == NULL) {
    void *symbol = dlsym(RTLD_NEXT, "g_dir_open");
    memcpy(&real, &symbol, sizeof real); /* POSIX allows it; ISO C has no cast */
  }
  stall_once();
  return real(path, flags, error);
}

DIR *opendir(const char *path) {
  static DIR *(*real)(const char *) = NULL;
  if (real == NULL) {
    void *symbol = dlsym(RTLD_NEXT, "opendir");
    memcpy(&real, &symbol, sizeof real);
  }
  stall_once();
  return real(path);
}
