// The base protocol's framing: a header of "Name: value" lines, each ended
// by CR LF, an empty line, then Content-Length bytes of body.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

// The largest body read, and the largest header.
inline constexpr gsize kMostBodyBytes = gsize{64} * 1024 * 1024;
inline constexpr gsize kMostHeaderBytes = 8192;

// Reads framed messages from a file descriptor.
class FrameReader {
 public:
  explicit FrameReader(int fd) : fd_(fd) {}

  enum class Read : std::uint8_t {
    kMessage,  // a body
    kSkipped,  // a body too large, dropped unread: the stream reads on
    kEnd,      // the stream ended between messages
    kBroken,   // the stream cannot be read on: |why| says why
  };
  // The next message, waiting for it.
  Read next(std::string *body, std::string *why);

  // Whether a whole message is buffered, or the descriptor has bytes to read
  // now: the caller reads on before it does slower work.
  bool more_ready() const;

 private:
  // A message's frame in the buffer.
  struct Frame {
    bool broken = false;  // no frame can be told
    gsize start = 0;      // of the body
    gsize length = 0;
  };
  // Whether the buffer holds a whole frame, or a broken one: then |frame|
  // (and |why| for a broken one) says what.
  bool frame(Frame *frame, std::string *why) const;
  // Reads what the descriptor has, waiting for it; false at its end or on an
  // error.
  bool fill();
  // Takes a whole message from the buffer when it holds one.
  bool take(Read *read, std::string *body, std::string *why);

  int fd_;
  std::string buffer_;
  gsize skipping_ = 0;  // bytes of a dropped body still to come
  bool ended_ = false;
  int error_ = 0;
};

// Writes |body| framed to |fd|, whole; false when it cannot.
bool write_frame(int fd, std::string_view body);
