/*
 * Turns byte offsets into line and column numbers. The constructor settles the units and the first
 * counted byte, set_encoding may switch to one-byte units, and the first question runs find_lines,
 * which stores where lines start and a running character count per block. Later questions search
 * those tables, and at() also counts on from its last answer when it can. The queries are const
 * yet fill mutable caches, so threads sharing one object need a lock.
 */
#include "xml/text_positions.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// How many of the eight bytes of |word| begin a UTF-8 character: all but
// the continuation bytes, 10xxxxxx.
guint32 characters_in(std::uint64_t word) {
  // The shift puts each byte's bit 6 under its bit 7, so a flag survives only where a byte starts
  // with 10. The multiplication sums the flags in the top byte: C3 A9 and six ASCII letters give
  // one flag, hence 7.
  const std::uint64_t continuations = (word & ~(word << 1) & kHighs) >> 7;
  return 8 - static_cast<guint32>((continuations * kOnes) >> 56);
}

}  // namespace

TextPositions::TextPositions(std::string_view text) : text_(text) {
  const auto *bytes = reinterpret_cast<const guchar *>(text.data());
  const gsize length = text.size();
  if (length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0)) {
    units_ = Units::kUtf16BigEndian;
  } else if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || bytes[1] == 0)) {
    units_ = Units::kUtf16LittleEndian;
  }
  // A byte order mark is no column.
  if (length >= 3 && memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    start_ = 3;
  } else if (length >= 2 &&
             ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
    start_ = 2;
  }
}

void TextPositions::set_encoding(const gchar *name) {
  // Units told from the first bytes outrank the declared name. Call this before the first
  // question, as the stored counts are made in the units of that moment.
  if (name == nullptr || units_ != Units::kUtf8) return;
  if (g_ascii_strcasecmp(name, "ISO-8859-1") == 0 || g_ascii_strcasecmp(name, "US-ASCII") == 0)
    units_ = Units::kOneByte;
}

guint TextPositions::unit_at(gsize offset) const {
  const auto *bytes = reinterpret_cast<const guchar *>(text_.data()) + offset;
  return units_ == Units::kUtf16BigEndian ? (bytes[0] << 8 | bytes[1]) : (bytes[1] << 8 | bytes[0]);
}

void TextPositions::find_lines() const {
  line_starts_.push_back(start_);
  // The blocks' counts, and one for the end of the text.
  guint32 before = 0;
  for (gsize block = start_; block < text_.size(); block += kBlock) {
    blocks_.push_back(before);
    before += characters(block, std::min(block + kBlock, text_.size()));
  }
  // Needed when the end falls on a block boundary: with 8192 bytes and no mark, offset 8192 reads
  // blocks_[2].
  blocks_.push_back(before);
  const gsize length = text_.size();
  if (utf16()) {
    for (gsize i = start_; i + 1 < length; i += 2) {
      const guint unit = unit_at(i);
      // |unit| still holds the CR after the step, so the pair yields one line start, past its LF:
      // CR at 12 and LF at 14 give 16.
      if (unit == '\r' && i + 3 < length && unit_at(i + 2) == '\n') i += 2;
      if (unit == '\r' || unit == '\n') line_starts_.push_back(i + 2);
    }
    return;
  }
  const char *text = text_.data();
  if (memchr(text, '\r', length) == nullptr) {
    // Most texts end their lines with LF alone.
    for (const char *p = text + start_;
         const auto *feed = static_cast<const char *>(memchr(p, '\n', text + length - p));
         p = feed + 1) {
      line_starts_.push_back(static_cast<gsize>(feed + 1 - text));
    }
    return;
  }
  for (gsize i = start_; i < length; ++i) {
    if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') line_starts_.push_back(i + 1);
  }
}

guint32 TextPositions::characters(gsize from, gsize to) const {
  if (utf16()) {
    guint32 count = 0;
    // Whole units only: a text may end in half of one.
    for (gsize i = from; i + 1 < to; i += 2) {
      const guint unit = unit_at(i);
      count += unit < 0xDC00 || unit > 0xDFFF ? 1 : 0;  // a pair once, at its high unit
    }
    return count;
  }
  if (units_ == Units::kOneByte) return static_cast<guint32>(to - from);
  const char *p = text_.data() + from;
  const char *stop = text_.data() + to;
  guint32 count = 0;
  for (; stop - p >= 8; p += 8) {
    std::uint64_t word = 0;
    memcpy(&word, p, sizeof word);
    count += characters_in(word);
  }
  for (; p < stop; ++p) count += (static_cast<guchar>(*p) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

guint32 TextPositions::line_at(gsize offset) const {
  if (line_starts_.empty()) find_lines();
  offset = std::clamp(offset, start_, text_.size());
  // The last line that starts at or before |offset|.
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<guint32>(after - line_starts_.begin());
}

guint32 TextPositions::characters_before(gsize offset) const {
  const gsize block = (offset - start_) / kBlock;
  return blocks_[block] + characters(start_ + block * kBlock, offset);
}

XmlPosition TextPositions::at(gsize offset) const {
  // Goes first, since it fills the tables read below.
  const guint32 line = line_at(offset);
  offset = std::clamp(offset, start_, text_.size());
  if (last_.line == line && last_offset_ <= offset && offset - last_offset_ < kBlock) {
    last_.column += characters(last_offset_, offset);  // on from the last question
  } else {
    const gsize line_start = line_starts_[line - 1];
    last_ = {line, characters_before(offset) - characters_before(line_start) + 1};
  }
  last_offset_ = offset;
  return last_;
}
