#include "validate/number_check.h"

#include <glib.h>

#include <cmath>
#include <cstring>

#include "declaration/declaration_format.h"
#include "validate/quote.h"

namespace {

// "0" followed by more digits, after an optional sign: base 8 for the parser.
bool looks_octal(const char *text) {
  if (*text == '+' || *text == '-') ++text;
  return text[0] == '0' && g_ascii_isdigit(text[1]);
}

// The warning |kMessage| on |text|, with |args| after the text.
template <Message kMessage, typename... Args>
NumberFinding finding(const char *text, Args... args) {
  return {MessageFormat<kMessage>::kCode, message_text<kMessage>(quoted(text).c_str(), args...)};
}

// Whether the digits of the number |text| writes (before any exponent) hold
// one other than 0.
bool has_nonzero_digit(const char *text) {
  if (*text == '+' || *text == '-') ++text;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text += 2;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    if (hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E')) break;
    if (hex ? g_ascii_isxdigit(c) && c != '0' : g_ascii_isdigit(c) && c != '0') return true;
  }
  return false;
}

// Most values are plainly numbers that read as written, told without the
// parser: for an Integer, a sign and at most nine decimal digits, the first
// no 0 unless it stands alone (so no question of octal, nor of range).
bool plainly_whole_integer(const char *text) {
  if (*text == '+' || *text == '-') ++text;
  if (text[0] == '0') return text[1] == '\0';
  constexpr int kMostDigits = 9;
  int digits = 0;
  for (; *text != '\0'; ++text) {
    if (!g_ascii_isdigit(*text) || ++digits > kMostDigits) return false;
  }
  return digits > 0;
}

// For a Double, a sign and at most fifteen decimal digits with at most one
// point among them, and no exponent: a number of that size is neither too
// large nor too small.
bool plainly_whole_double(const char *text) {
  if (*text == '+' || *text == '-') ++text;
  constexpr int kMostDigits = 15;
  int digits = 0;
  bool point = false;
  for (; *text != '\0'; ++text) {
    if (g_ascii_isdigit(*text)) {
      if (++digits > kMostDigits) return false;
    } else if (*text == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

}  // namespace

std::optional<NumberFinding> check_integer_text(const char *text, bool boolean) {
  if (boolean ? strcmp(text, "0") == 0 || strcmp(text, "1") == 0 : plainly_whole_integer(text))
    return std::nullopt;
  const IntegerReading reading_of_text = read_integer_text(text);
  const gint64 parsed = reading_of_text.parsed;
  const gint32 value = reading_of_text.value;
  if (boolean) {
    if (value == 0) return finding<Message::kBooleanNot0Or1>(text);
    if (value == 1) return finding<Message::kBooleanReadsTrue>(text);
    return finding<Message::kBooleanReadsOther>(text, value);
  }
  const bool out_of_range = reading_of_text.saturated || parsed < G_MININT32 || parsed > G_MAXINT32;
  const bool octal = looks_octal(text) && g_ascii_strtoll(text, nullptr, 10) != parsed;
  // Most values are fine: the reading is formatted only for a finding.
  if (reading_of_text.whole && !out_of_range && !octal) return std::nullopt;
  g_autofree gchar *reading = g_strdup_printf("%d", value);
  if (!reading_of_text.whole) {
    return finding<Message::kNumberNotWhole>(text, reading);
  }
  if (out_of_range) {
    return finding<Message::kNumberOutOfRange>(text, reading);
  }
  return finding<Message::kNumberOctal>(text, reading);
}

std::optional<NumberFinding> check_double_text(const char *text) {
  if (plainly_whole_double(text)) return std::nullopt;
  const DoubleReading read = read_double_text(text);
  if (read.whole && !read.out_of_range) return std::nullopt;
  gchar reading[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_dtostr(reading, sizeof reading, read.value);
  if (!read.whole) {
    return finding<Message::kDoubleNotWhole>(text, reading);
  }
  // The parser flags subnormal results too; those read as what the text
  // says. A warning is for a reading of another kind: infinity for a finite
  // text, 0 for one that is not zero.
  if (read.out_of_range &&
      (std::isinf(read.value) || (read.value == 0 && has_nonzero_digit(text)))) {
    return finding<Message::kDoubleOutOfRange>(text, reading);
  }
  return std::nullopt;
}
