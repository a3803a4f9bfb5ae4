/* Preloaded by a test: after the tool's file test on the file named by
 * $VANISH_FILE, the file is removed, as if it vanished between the test and
 * the read. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

gboolean g_file_test(const gchar *filename, GFileTest test) {
  static gboolean (*real)(const gchar *, GFileTest) = NULL;
  if (real == NULL) {
    void *symbol = dlsym(RTLD_NEXT, "g_file_test");
    memcpy(&real, &symbol, sizeof real); /* POSIX allows it; ISO C has no cast */
  }
  gboolean result = real(filename, test);
  const char *target = getenv("VANISH_FILE");
  if (target != NULL && strcmp(filename, target) == 0) unlink(filename);
  return result;
}
