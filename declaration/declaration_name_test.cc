/*
 * Checks the cut on names with ".xml" last, in the middle, twice, in capitals or missing:
 * "a.xml.bak" gives "a", since the first match counts wherever it stands.
 */
#include "declaration/declaration_name.h"

#include <gtest/gtest.h>

TEST(DeclarationNameOf, CutsBeforeTheFirstXml) {
  const struct {
    const char *entry, *name;
  } cases[] = {
      {"temp.xml", "temp"}, {"a.xml.bak", "a"},   {"a.xml.xml", "a"},
      {"notes", "notes"},   {".xml", ""},         {"Lights.XML", "Lights.XML"},
      {"x.xm", "x.xm"},     {"my.xmlfile", "my"}, {"", ""},
  };
  for (const auto &c : cases) {
    g_autofree gchar *name = declaration_name_of(c.entry);
    EXPECT_STREQ(name, c.name) << c.entry;
  }
}
