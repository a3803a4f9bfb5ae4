// The reason given for a directory that cannot be listed is the one GLib's
// listing gives, which the validator has always printed.
#include "validate/path_check.h"

#include <dirent.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(DirectoryOpenError, SaysWhatGLibsListingSays) {
  g_autofree gchar *file = g_build_filename(g_get_tmp_dir(), "path-check-test-XXXXXX", nullptr);
  const int fd = g_mkstemp(file);
  ASSERT_GE(fd, 0);
  (void)close(fd);
  const std::string below_file = std::string(file) + "/below";
  for (const std::string &path :
       {std::string("/nonexistent-path-check-test"), below_file, std::string(""),
        std::string("/nonexistent-\xff\xfe-name"), std::string("/tmp/n\xc3\xa4me-nonexistent")}) {
    DIR *dir = opendir(path.c_str());
    const int listing_errno = errno;
    ASSERT_EQ(dir, nullptr) << path;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDir) glib_dir = g_dir_open(path.c_str(), 0, &error);
    ASSERT_EQ(glib_dir, nullptr) << path;
    EXPECT_EQ(directory_open_error(path.c_str(), listing_errno), error->message) << path;
  }
  (void)g_remove(file);
}

}  // namespace
