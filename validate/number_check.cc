#include "validate/number_check.h"

#include <glib.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "validate/quote.h"

namespace {

// The value add mode registers: the low 32 bits of the saturated 64-bit
// parse, exactly as the builder converts it.
gint32 low_32_bits(gint64 value) {
  return static_cast<gint32>(static_cast<guint32>(value));
}

// "0" followed by more digits, after an optional sign: base 8 for the parser.
bool looks_octal(const char *text) {
  if (*text == '+' || *text == '-') ++text;
  return text[0] == '0' && g_ascii_isdigit(text[1]);
}

// "<type> "<text>"<verdict>: it reads as <reading>"
NumberFinding finding(Code code, const char *type, const char *text, const char *verdict,
                      const char *reading) {
  return {code, std::string(type) + " " + quoted(text) + verdict + ": it reads as " + reading};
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

const char *truth(gint32 value) {
  if (value == 0) return " (false)";
  if (value == 1) return " (true)";
  return " (neither 0 nor 1)";
}

}  // namespace

std::optional<NumberFinding> check_integer_text(const char *text, bool boolean) {
  gchar *end = nullptr;
  errno = 0;
  const gint64 parsed = g_ascii_strtoll(text, &end, 0);
  const bool saturated = errno == ERANGE;
  const gint32 value = low_32_bits(parsed);
  const bool whole = end != text && *end == '\0';
  if (boolean) {
    if (strcmp(text, "0") == 0 || strcmp(text, "1") == 0) return std::nullopt;
    g_autofree gchar *reading = g_strdup_printf("%d%s", value, truth(value));
    return finding(Code::kBooleanNot0Or1, "Boolean", text, " is not 0 or 1", reading);
  }
  g_autofree gchar *reading = g_strdup_printf("%d", value);
  if (!whole) {
    return finding(Code::kNumberNotWhole, "Integer", text, " is not wholly a number", reading);
  }
  if (saturated || parsed < G_MININT32 || parsed > G_MAXINT32) {
    return finding(Code::kNumberOutOfRange, "Integer", text, " does not fit in 32 bits", reading);
  }
  if (looks_octal(text) && g_ascii_strtoll(text, nullptr, 10) != parsed) {
    return finding(Code::kNumberOctal, "Integer", text, " starts with 0, so it is octal", reading);
  }
  return std::nullopt;
}

std::optional<NumberFinding> check_double_text(const char *text) {
  gchar *end = nullptr;
  errno = 0;
  const double value = g_ascii_strtod(text, &end);
  const bool out_of_range = errno == ERANGE;
  const bool whole = end != text && *end == '\0';
  gchar reading[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_dtostr(reading, sizeof reading, value);
  if (!whole) {
    return finding(Code::kDoubleNotWhole, "Double", text, " is not wholly a number in C's notation",
                   reading);
  }
  // The parser flags subnormal results too; those read as what the text
  // says. A warning is for a reading of another kind: infinity for a finite
  // text, 0 for one that is not zero.
  if (out_of_range && (std::isinf(value) || (value == 0 && has_nonzero_digit(text)))) {
    return finding(Code::kDoubleOutOfRange, "Double", text, " is out of the range of a double",
                   reading);
  }
  return std::nullopt;
}
