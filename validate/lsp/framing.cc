/*
 * Cuts a byte stream into length-prefixed messages and writes them the same way. next() first
 * tries take() on the buffer and calls fill() for more bytes only when no whole frame is there, so
 * one read may serve several messages. frame() inspects the buffer without changing it, which lets
 * take() and the const more_ready() share it. A body over the limit is never gathered: take()
 * notes in skipping_ how much is still to come, and fill() throws that much away.
 */
#include "validate/lsp/framing.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLengthName = "content-length";
// The buffer's room kept between messages.
constexpr gsize kKeptBufferBytes = gsize{256} * 1024;

// The header's Content-Length, or false, with why, when it has none or a
// malformed one. Other fields (Content-Type) are left alone.
bool content_length(std::string_view header, gsize *length, std::string *why) {
  bool found = false;
  while (!header.empty()) {
    const std::size_t end = header.find("\r\n");
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      *why = "a header line without ':'";
      return false;
    }
    const std::string_view name = line.substr(0, colon);
    // The sizes are compared first because the comparison after it covers only name.size() bytes,
    // and a name that is a mere prefix would pass.
    if (name.size() != kLengthName.size() ||
        g_ascii_strncasecmp(name.data(), kLengthName.data(), name.size()) != 0)
      continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Twelve digits at most keep the sum below from overflowing a 64-bit gsize, and still allow
    // lengths far above kMostBodyBytes, which are then skipped instead of breaking the stream.
    if (value.empty() || value.size() > 12) {
      *why = "a Content-Length that is no number of bytes";
      return false;
    }
    gsize parsed = 0;
    for (const char c : value) {
      if (!g_ascii_isdigit(c)) {
        *why = "a Content-Length that is no number of bytes";
        return false;
      }
      parsed = parsed * 10 + static_cast<gsize>(c - '0');
    }
    // A repeated length is accepted when it is the same number; two different ones leave no way to
    // tell where the body ends.
    if (found && parsed != *length) {
      *why = "two Content-Lengths that differ";
      return false;
    }
    *length = parsed;
    found = true;
  }
  if (!found) *why = "a header without Content-Length";
  return found;
}

}  // namespace

bool FrameReader::fill() {
  if (ended_) return false;
  char chunk[65536];
  ssize_t n = 0;
  do {
    n = read(fd_, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    ended_ = true;
    error_ = n < 0 ? errno : 0;
    return false;
  }
  const auto got = static_cast<gsize>(n);
  // What belongs to a dropped body goes at once.
  const gsize dropped = std::min(got, skipping_);
  // With 100 bytes still to skip and 150 read, the first 100 are dropped and the last 50, the
  // start of the next header, are kept.
  skipping_ -= dropped;
  buffer_.append(chunk + dropped, got - dropped);
  return true;
}

bool FrameReader::frame(Frame *frame, std::string *why) const {
  // Until the dropped body has passed, the buffer is empty and there is no header to look for.
  if (skipping_ > 0) return false;
  const std::size_t header_end = buffer_.find(kHeaderEnd);
  if (header_end == std::string::npos ? buffer_.size() > kMostHeaderBytes
                                      : header_end > kMostHeaderBytes) {
    frame->broken = true;
    *why = "a header longer than " + std::to_string(kMostHeaderBytes) + " bytes";
    return true;
  }
  if (header_end == std::string::npos) return false;
  if (!content_length(std::string_view(buffer_).substr(0, header_end), &frame->length, why)) {
    frame->broken = true;
    return true;
  }
  frame->start = header_end + kHeaderEnd.size();
  // A body over the limit counts as whole once its header is read, so that take() can start
  // dropping it without waiting for the rest.
  return frame->length > kMostBodyBytes || buffer_.size() - frame->start >= frame->length;
}

bool FrameReader::take(Read *read, std::string *body, std::string *why) {
  Frame frame;
  if (!this->frame(&frame, why)) return false;
  if (frame.broken) {
    *read = Read::kBroken;
    return true;
  }
  const gsize have = std::min(buffer_.size() - frame.start, frame.length);
  if (frame.length > kMostBodyBytes) {
    skipping_ = frame.length - have;
    *read = Read::kSkipped;
    *why = "a body of " + std::to_string(frame.length) + " bytes, more than " +
           std::to_string(kMostBodyBytes);
  } else {
    body->assign(buffer_, frame.start, frame.length);
    *read = Read::kMessage;
  }
  buffer_.erase(0, frame.start + have);
  // The room a large message took goes with it.
  if (buffer_.empty() && buffer_.capacity() > kKeptBufferBytes) std::string().swap(buffer_);
  return true;
}

FrameReader::Read FrameReader::next(std::string *body, std::string *why) {
  for (;;) {
    Read read = Read::kEnd;
    if (take(&read, body, why)) return read;
    if (!fill()) {
      if (error_ != 0) {
        *why = std::string("cannot read the input: ") + g_strerror(error_);
        return Read::kBroken;
      }
      // Leftover bytes, or a dropped body not yet complete, mean that the stream stopped partway,
      // which is not the clean end reported below.
      if (!buffer_.empty() || skipping_ > 0) {
        *why = "the input ended inside a message";
        return Read::kBroken;
      }
      return Read::kEnd;
    }
  }
}

bool FrameReader::more_ready() const {
  Frame frame;
  std::string why;
  // A broken frame counts as ready too, so the caller goes on to next() and learns why.
  if (this->frame(&frame, &why)) return true;
  if (ended_) return false;
  struct pollfd ready = {fd_, POLLIN, 0};
  int n = 0;
  do {
    n = poll(&ready, 1, 0);
  } while (n < 0 && errno == EINTR);
  // A closed pipe also makes poll return 1, so the end of the input counts as something to read.
  return n > 0;
}

bool write_frame(int fd, std::string_view body) {
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  for (std::string_view part : {std::string_view(header), body}) {
    while (!part.empty()) {
      const ssize_t n = write(fd, part.data(), part.size());
      if (n < 0 && errno == EINTR) continue;
      // Taking a write of 0 bytes as a failure keeps this loop from spinning without progress.
      if (n <= 0) return false;
      part.remove_prefix(static_cast<gsize>(n));
    }
  }
  return true;
}
