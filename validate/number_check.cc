#include "validate/number_check.h"

#include <glib.h>

#include <cstring>

#include "declaration/declaration_format.h"
#include "validate/quote.h"

namespace {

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

const char *truth(gint32 value) {
  if (value == 0) return " (false)";
  if (value == 1) return " (true)";
  return " (neither 0 nor 1)";
}

}  // namespace

std::optional<NumberFinding> check_integer_text(const char *text, bool boolean) {
  const IntegerReading reading_of_text = read_integer_text(text);
  const gint64 parsed = reading_of_text.parsed;
  const gint32 value = reading_of_text.value;
  if (boolean) {
    if (strcmp(text, "0") == 0 || strcmp(text, "1") == 0) return std::nullopt;
    g_autofree gchar *reading = g_strdup_printf("%d%s", value, truth(value));
    return finding(Code::kBooleanNot0Or1, "Boolean", text, " is not 0 or 1", reading);
  }
  g_autofree gchar *reading = g_strdup_printf("%d", value);
  if (!reading_of_text.whole) {
    return finding(Code::kNumberNotWhole, "Integer", text, " is not wholly a number", reading);
  }
  if (reading_of_text.saturated || parsed < G_MININT32 || parsed > G_MAXINT32) {
    return finding(Code::kNumberOutOfRange, "Integer", text, " does not fit in 32 bits", reading);
  }
  if (looks_octal(text) && g_ascii_strtoll(text, nullptr, 10) != parsed) {
    return finding(Code::kNumberOctal, "Integer", text, " starts with 0, so it is octal", reading);
  }
  return std::nullopt;
}

std::optional<NumberFinding> check_double_text(const char *text) {
  const DoubleReading read = read_double_text(text);
  gchar reading[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_dtostr(reading, sizeof reading, read.value);
  if (!read.whole) {
    return finding(Code::kDoubleNotWhole, "Double", text, " is not wholly a number in C's notation",
                   reading);
  }
  if (read.out_of_range) {
    return finding(Code::kDoubleOutOfRange, "Double", text, " is out of the range of a double",
                   reading);
  }
  return std::nullopt;
}
