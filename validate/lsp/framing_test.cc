// The base protocol's framing over a real pipe: frames however the bytes
// arrive, bodies too large dropped and the stream read on, and the framing
// that cannot be read on.
#include "validate/lsp/framing.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A reader on a pipe that |bytes| are written into, |chunk| at a time, then
// closed.
struct Piped {
  explicit Piped(std::string bytes, std::size_t chunk = 0) {
    (void)signal(SIGPIPE, SIG_IGN);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    writer = std::thread([fd = fds[1], bytes = std::move(bytes), chunk] {
      const std::size_t step = chunk == 0 ? bytes.size() : chunk;
      for (std::size_t at = 0; at < bytes.size(); at += step) {
        const std::size_t n = std::min(step, bytes.size() - at);
        if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
      }
      close(fd);
    });
  }
  // The read end first: a writer that a failed test left blocked on a full
  // pipe then fails its write (no SIGPIPE: ignored) and ends.
  ~Piped() {
    close(read_end);
    writer.join();
  }
  int read_end;
  std::thread writer;
};

std::string framed(const std::string &body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(Framing, ReadsFramesHoweverTheBytesArrive) {
  const std::string one = "{\"a\":\"\xC3\xA9\xF0\x9F\x98\x80\"}";  // counted in bytes
  const std::string two = "{}";
  const std::string all = framed(one) + "content-length:2\r\nContent-Type: x\r\n\r\n" + two;
  for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(chunk);
    Piped piped(all, chunk);
    FrameReader reader(piped.read_end);
    std::string body;
    std::string why;
    ASSERT_EQ(reader.next(&body, &why), FrameReader::Read::kMessage) << why;
    EXPECT_EQ(body, one);
    ASSERT_EQ(reader.next(&body, &why), FrameReader::Read::kMessage) << why;
    EXPECT_EQ(body, two);
    EXPECT_EQ(reader.next(&body, &why), FrameReader::Read::kEnd);
  }
}

TEST(Framing, ABodyTooLargeIsDroppedAndTheStreamReadOn) {
  // The bound the docs give.
  static_assert(kMostBodyBytes == gsize{64} << 20);
  std::string bytes = framed(std::string(kMostBodyBytes, 'y'));
  bytes += "Content-Length: " + std::to_string(kMostBodyBytes + 1) + "\r\n\r\n";
  bytes += std::string(kMostBodyBytes + 1, 'x');
  bytes += framed("{}");
  Piped piped(bytes, 1 << 20);
  FrameReader reader(piped.read_end);
  std::string body;
  std::string why;
  ASSERT_EQ(reader.next(&body, &why), FrameReader::Read::kMessage) << why;
  EXPECT_EQ(body.size(), kMostBodyBytes);
  EXPECT_EQ(reader.next(&body, &why), FrameReader::Read::kSkipped);
  ASSERT_EQ(reader.next(&body, &why), FrameReader::Read::kMessage) << why;
  EXPECT_EQ(body, "{}");
}

TEST(Framing, WhatCannotBeReadOnSaysWhy) {
  const struct {
    std::string bytes, why;
  } cases[] = {
      {"Content-Type: x\r\n\r\n{}", "a header without Content-Length"},
      {"Content-Length: 2x\r\n\r\n{}", "a Content-Length that is no number of bytes"},
      {"Content-Length: -2\r\n\r\n{}", "a Content-Length that is no number of bytes"},
      {"Content-Length: 99999999999999\r\n\r\n", "a Content-Length that is no number of bytes"},
      {"Content-Length\r\n\r\n{}", "a header line without ':'"},
      {"Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", "two Content-Lengths that differ"},
      {"Content-Length: 2\n\n{}", "the input ended inside a message"},
      {std::string(kMostHeaderBytes + 1, 'x'), "a header longer than 8192 bytes"},
      {"Content-Length: 9\r\n\r\n{}", "the input ended inside a message"},
  };
  for (const auto &c : cases) {
    Piped piped(c.bytes);
    FrameReader reader(piped.read_end);
    std::string body;
    std::string why;
    EXPECT_EQ(reader.next(&body, &why), FrameReader::Read::kBroken) << c.bytes;
    EXPECT_EQ(why, c.why) << c.bytes;
  }
}

TEST(Framing, MoreReadyTellsOfWholeFramesAndWaitingBytes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FrameReader reader(fds[0]);
  EXPECT_FALSE(reader.more_ready());
  const std::string two = framed("{}") + framed("[]");
  ASSERT_EQ(write(fds[1], two.data(), two.size()), static_cast<ssize_t>(two.size()));
  EXPECT_TRUE(reader.more_ready());
  std::string body;
  std::string why;
  ASSERT_EQ(reader.next(&body, &why), FrameReader::Read::kMessage);
  // The second is buffered already: the descriptor has nothing more.
  EXPECT_TRUE(reader.more_ready());
  ASSERT_EQ(reader.next(&body, &why), FrameReader::Read::kMessage);
  EXPECT_EQ(body, "[]");
  EXPECT_FALSE(reader.more_ready());
  close(fds[1]);
  close(fds[0]);
}

TEST(Framing, WritesAFrame) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_TRUE(write_frame(fds[1], "{\"\xC3\xA9\":1}"));
  close(fds[1]);
  char got[64] = {};
  const ssize_t n = read(fds[0], got, sizeof got);
  EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)),
            "Content-Length: 8\r\n\r\n{\"\xC3\xA9\":1}");
  close(fds[0]);
  // A descriptor that cannot be written.
  EXPECT_FALSE(write_frame(-1, "{}"));
}

}  // namespace
