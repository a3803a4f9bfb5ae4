/*
 * Turns the names and texts of value elements into types and numbers. A text that is no number
 * still yields a value, and the flags beside it tell how far to believe it.
 */
#include "declaration/declaration_format.h"

#include <cerrno>
#include <cstring>

ValueType value_type_of_element(const char *name) {
  for (const ValueElement &element : kValueElements) {
    if (name[0] == element.name[0] && strcmp(name, element.name) == 0) return element.type;
  }
  return VALUE_TYPE_NONE;
}

IntegerReading read_integer_text(const gchar *text) {
  gchar *end = nullptr;
  // A successful conversion leaves errno as it was, so a stale ERANGE would pass for saturation.
  errno = 0;
  const gint64 parsed = g_ascii_strtoll(text, &end, 0);
  const bool saturated = errno == ERANGE;
  return {static_cast<gint32>(static_cast<guint32>(parsed)), parsed, saturated,
          end != text && *end == '\0'};
}

DoubleReading read_double_text(const gchar *text) {
  gchar *end = nullptr;
  errno = 0;
  const double value = g_ascii_strtod(text, &end);
  const bool out_of_range = errno == ERANGE;
  return {value, out_of_range, end != text && *end == '\0'};
}
