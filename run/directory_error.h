#pragma once

#include <glib.h>

// Why a directory could not be opened, from the error of g_dir_open: the
// system's own text for the cause ("Permission denied", "Not a directory"),
// without the path that GLib's message holds as UTF-8 only. The text lives as
// long as the error.
const gchar *directory_error_reason(const GError *error);
