/* Preloaded by a test: the tool's g_dir_open first waits $STALL_MS
 * milliseconds, so that its directory pass outlasts the run's deadline. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib.h>
#include <stdlib.h>
#include <string.h>

GDir *g_dir_open(const gchar *path, guint flags, GError **error) {
  static GDir *(*real)(const gchar *, guint, GError **) = NULL;
  if (real == NULL) {
    void *symbol = dlsym(RTLD_NEXT, "g_dir_open");
    memcpy(&real, &symbol, sizeof real); /* POSIX allows it; ISO C has no cast */
  }
  const char *stall = getenv("STALL_MS");
  if (stall != NULL) g_usleep((gulong)strtoul(stall, NULL, 10) * 1000);
  return real(path, flags, error);
}
