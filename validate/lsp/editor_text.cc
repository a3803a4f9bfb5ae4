/*
 * Turns the text an editor holds into the bytes that the loader would find on disk. Broken UTF-8
 * is replaced byte by byte, and the text is then converted to the encoding its XML declaration
 * names, behind a mark when the caller asks for one. The conversion is strict at first; only a
 * character the encoding lacks leads to a second, lossy one.
 */
#include "validate/lsp/editor_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <glib.h>

#include "common/unique_fd.h"
#include "validate/lsp/text_lines.h"
#include "xml/tree_loader.h"

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

std::string valid_utf8(std::string text) {
  const gchar *end = nullptr;
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) return text;
  std::string valid;
  std::string_view rest(text);
  while (!g_utf8_validate(rest.data(), static_cast<gssize>(rest.size()), &end)) {
    const auto good = static_cast<std::size_t>(end - rest.data());
    valid.append(rest.substr(0, good));
    valid += "\uFFFD";
    // Only one byte is skipped, so a cut-off sequence such as E2 82 gives two U+FFFD.
    rest.remove_prefix(good + 1);
  }
  valid.append(rest);
  return valid;
}

bool file_starts_with_utf8_mark(const std::string &path) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return false;
  char start[3] = {};
  ssize_t n = 0;
  do {
    n = read(fd.get(), start, sizeof start);
  } while (n < 0 && errno == EINTR);
  return n == 3 && std::string_view(start, 3) == kUtf8Mark;
}

CheckedText checked_text(std::string_view text, bool utf8_mark) {
  CheckedText checked;
  const std::string encoding = xml_declared_encoding(text);
  if (utf8_mark) checked.bytes = kUtf8Mark;
  if (encoding.empty() || g_ascii_strcasecmp(encoding.c_str(), "UTF-8") == 0) {
    checked.bytes.append(text);
    return checked;
  }
  const auto length = static_cast<gssize>(text.size());
  gsize read = 0;
  gsize written = 0;
  g_autoptr(GError) error = nullptr;
  g_autofree gchar *strict =
      g_convert(text.data(), length, encoding.c_str(), "UTF-8", &read, &written, &error);
  if (strict != nullptr) {
    checked.bytes.append(strict, written);
    checked.encoding = encoding;
    return checked;
  }
  if (!g_error_matches(error, G_CONVERT_ERROR, G_CONVERT_ERROR_ILLEGAL_SEQUENCE)) {
    checked.bytes.append(text);  // no such encoding here: the loader says so
    return checked;
  }
  // After an illegal sequence |read| is the offset where the strict conversion stopped, that is,
  // at the first unwritable character.
  checked.unwritable = TextLines(text).position_of(read);
  g_autofree gchar *lossy = g_convert_with_fallback(text.data(), length, encoding.c_str(), "UTF-8",
                                                    "?", nullptr, &written, nullptr);
  if (lossy == nullptr) {
    checked.bytes.append(text);
    // These bytes hold no '?', so there is no place to report.
    checked.unwritable = {};
    return checked;
  }
  checked.bytes.append(lossy, written);
  checked.encoding = encoding;
  return checked;
}
