#include "run/directory_error.h"

#include <gtest/gtest.h>

#include <cerrno>

// Every errno that opening a directory can give comes back as the system's
// own text for it, through the code GLib turns it into.
TEST(DirectoryErrorReason, IsTheSystemsTextForTheErrno) {
  for (int number : {EACCES, ENOTDIR, ENOENT, ELOOP,  ENAMETOOLONG, EMFILE,  ENFILE, ENOMEM,
                     EPERM,  EIO,     EINVAL, EBADF,  EFAULT,       ENODEV,  ENXIO,  EINTR,
                     EAGAIN, EROFS,   ENOSPC, EEXIST, EISDIR,       ETXTBSY, EPIPE,  ENOSYS}) {
    g_autoptr(GError) error =
        g_error_new_literal(G_FILE_ERROR, g_file_error_from_errno(number), "GLib's text");
    EXPECT_STREQ(directory_error_reason(error), g_strerror(number)) << number;
  }
}

// Where GLib keeps no errno, its message is the reason.
TEST(DirectoryErrorReason, OtherwiseIsTheErrorsMessage) {
  g_autoptr(GError) failed =
      g_error_new_literal(G_FILE_ERROR, g_file_error_from_errno(EOWNERDEAD), "GLib's text");
  EXPECT_EQ(failed->code, G_FILE_ERROR_FAILED);
  EXPECT_STREQ(directory_error_reason(failed), "GLib's text");
  g_autoptr(GError) other =
      g_error_new_literal(G_OPTION_ERROR, G_OPTION_ERROR_FAILED, "another domain");
  EXPECT_STREQ(directory_error_reason(other), "another domain");
}
