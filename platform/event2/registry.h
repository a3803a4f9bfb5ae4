// The registry on disk: one directory per producer, one file per declaration.
#pragma once

#include <glib.h>

// The directory of |producer_name|'s declarations below the registry root.
gchar *registry_producer_dir(const gchar *producer_name);

// Replaces the declaration file |file_name| in |dir| by |contents| atomically:
// the contents go to a temporary file that is then renamed over the old one, so
// the file is always either whole or absent. |dir_fd| is the caller's
// descriptor of |dir|, or -1: the first write makes the directory when missing
// and opens it there; the caller closes it.
gboolean registry_store(const gchar *dir, int *dir_fd, const gchar *file_name,
                        const gchar *contents, gsize length, GError **error);

// Removes the declaration file |file_name| from |dir|. A missing file is
// reported as G_FILE_ERROR_NOENT.
gboolean registry_withdraw(const gchar *dir, const gchar *file_name, GError **error);

// Removes the temporary files that runs killed while writing left in |dir|.
// Those of live processes stay: they are being written.
void registry_clean_leftovers(const gchar *dir);
