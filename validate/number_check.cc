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

// The warning of |kCode| on |text|, which reads as |reading|.
template <Code kCode>
NumberFinding finding(const char *text, const char *reading) {
  return {kCode, warning_message<kCode>(quoted(text).c_str(), reading)};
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
    return finding<Code::kBooleanNot0Or1>(text, reading);
  }
  g_autofree gchar *reading = g_strdup_printf("%d", value);
  if (!reading_of_text.whole) {
    return finding<Code::kNumberNotWhole>(text, reading);
  }
  if (reading_of_text.saturated || parsed < G_MININT32 || parsed > G_MAXINT32) {
    return finding<Code::kNumberOutOfRange>(text, reading);
  }
  if (looks_octal(text) && g_ascii_strtoll(text, nullptr, 10) != parsed) {
    return finding<Code::kNumberOctal>(text, reading);
  }
  return std::nullopt;
}

std::optional<NumberFinding> check_double_text(const char *text) {
  const DoubleReading read = read_double_text(text);
  gchar reading[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_dtostr(reading, sizeof reading, read.value);
  if (!read.whole) {
    return finding<Code::kDoubleNotWhole>(text, reading);
  }
  if (read.out_of_range) {
    return finding<Code::kDoubleOutOfRange>(text, reading);
  }
  return std::nullopt;
}
