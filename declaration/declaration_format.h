// The vocabulary of a declaration file and how add mode reads its values.
// The reader, the builder and the validator all take them from here, so that
// what the validator says a file means is what add mode registers.
#pragma once

#include <glib.h>

#include "event/event_library.h"

inline constexpr char kDeclarationElement[] = "Declaration";
inline constexpr char kItemElement[] = "Item";
inline constexpr char kKeyElement[] = "Key";
inline constexpr char kTagElement[] = "Tag";
inline constexpr char kNameSpaceAttribute[] = "NameSpace";
inline constexpr char kNiceNameAttribute[] = "NiceName";

// Whether |name| is |known|, one of the names above: compared in place, one
// character after the other up to the first that differs (so never past the
// end of |name|), which spares a call per element and attribute of a file.
template <gsize N>
constexpr bool is_name(const char *name, const char (&known)[N]) {
  for (gsize i = 0; i < N; ++i) {
    if (name[i] != known[i]) return false;
  }
  return true;
}

// An element that gives a key its value type and initial value.
struct ValueElement {
  const char *name;
  ValueType type;
};

// Every value element, in the order the reader tries them.
inline constexpr ValueElement kValueElements[] = {
    {"String", VALUE_TYPE_STRING},
    {"Double", VALUE_TYPE_DOUBLE},
    {"Integer", VALUE_TYPE_INTEGER},
    {"Boolean", VALUE_TYPE_BOOLEAN},
};

// The value type the element named |name| gives, VALUE_TYPE_NONE when it is
// no value element.
ValueType value_type_of_element(const char *name);

// How add mode reads the text of an Integer or a Boolean: C's integer syntax
// in base 10, 16 (0x) or 8 (leading 0), saturated to 64 bits, then its low 32
// bits.
struct IntegerReading {
  gint32 value;    // what add mode registers
  gint64 parsed;   // the 64-bit number before the cut to 32 bits
  bool saturated;  // the text's number lies beyond 64 bits
  bool whole;      // the whole text is the number
};
IntegerReading read_integer_text(const gchar *text);

// How add mode reads the text of a Double: C's notation with '.' as the
// decimal point whatever the locale.
struct DoubleReading {
  double value;       // what add mode registers
  bool out_of_range;  // too large or too small for a double
  bool whole;         // the whole text is the number
};
DoubleReading read_double_text(const gchar *text);
