/* Preloaded by a test: once the tool has learnt that the file named by
 * $VANISH_FILE is a regular file, from its directory listing or from its file
 * test, the file is removed, as if it vanished between that and the read. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <glib.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void *next(const char *name) {
  return dlsym(RTLD_NEXT, name);
}

/* Removes the file when |name|, an entry of a listing, is its last part. */
static void vanish_entry(const char *name) {
  const char *target = getenv("VANISH_FILE");
  if (target == NULL) return;
  const char *slash = strrchr(target, '/');
  if (strcmp(slash != NULL ? slash + 1 : target, name) == 0) unlink(target);
}

gboolean g_file_test(const gchar *filename, GFileTest test) {
  static gboolean (*real)(const gchar *, GFileTest) = NULL;
  if (real == NULL) {
    void *symbol = next("g_file_test");
    memcpy(&real, &symbol, sizeof real); /* POSIX allows it; ISO C has no cast */
  }
  gboolean result = real(filename, test);
  const char *target = getenv("VANISH_FILE");
  if (target != NULL && strcmp(filename, target) == 0) unlink(filename);
  return result;
}

struct dirent *readdir(DIR *dir) {
  static struct dirent *(*real)(DIR *) = NULL;
  if (real == NULL) {
    void *symbol = next("readdir");
    memcpy(&real, &symbol, sizeof real);
  }
  struct dirent *entry = real(dir);
  if (entry != NULL) vanish_entry(entry->d_name);
  return entry;
}

/* The name a 32-bit build with 64-bit file offsets calls. */
struct dirent64 *readdir64(DIR *dir) {
  static struct dirent64 *(*real)(DIR *) = NULL;
  if (real == NULL) {
    void *symbol = next("readdir64");
    memcpy(&real, &symbol, sizeof real);
  }
  struct dirent64 *entry = real(dir);
  if (entry != NULL) vanish_entry(entry->d_name);
  return entry;
}
