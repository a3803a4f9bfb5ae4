// Document URIs: the paths of "file:" URIs on this machine, and nothing for
// any other, however it is written.
#include "validate/lsp/uri.h"

#include <gtest/gtest.h>

namespace {

TEST(Uri, FileUrisNameTheirPaths) {
  const struct {
    std::string uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/a.xml", "/tmp/a.xml"},
      {"file://localhost/tmp/a.xml", "/tmp/a.xml"},
      {"file:///tmp/a%20b%C3%A9~.xml", "/tmp/a b\xC3\xA9~.xml"},
      {"file:///tmp/a%7Eb.xml", "/tmp/a~b.xml"},
      {"file://elsewhere/tmp/a.xml", std::nullopt},  // another machine's
      {"http://localhost/tmp/a.xml", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"file:relative.xml", std::nullopt},
      {"file:///tmp/%00.xml", std::nullopt},    // a NUL
      {"file:///tmp/a%2Fb.xml", std::nullopt},  // an escaped '/'
      {"file:///tmp/%zz.xml", std::nullopt},
      {std::string("file:///tmp/a\0b.xml", 19), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(path_of_file_uri(c.uri), c.path) << c.uri;
}

TEST(Uri, PathsGiveFileUrisThatNameThemAgain) {
  for (const std::string path : {"/tmp/a.xml", "/tmp/a b%~\xC3\xA9.xml", "/tmp/#?.xml", "/"}) {
    const std::string uri = file_uri_of_path(path);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    EXPECT_EQ(path_of_file_uri(uri), path) << uri;
  }
}

}  // namespace
