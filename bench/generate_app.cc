// Writes realistic application directories for the benchmarks:
//   generate-app DIR FILES KEYS     FILES declaration files of KEYS keys each
//   generate-app --single DIR ITEMS one declaration file of ITEMS keys
// Keys cycle through every value type, with display names, name spaces and
// tags, as applications write them.
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Indexed by key % 4; the order must match the cases of the switch in append_item, or an element
// would hold another type's text.
const char *const kTypes[] = {"Integer", "Boolean", "Double", "String"};

// Picks element, text and tags from the two numbers alone, so a run can be repeated exactly. Key
// 15 gives a String (15 % 4 is 3) reading "text of key 15", tagged source (15 % 3 is 0) and
// property-state (15 % 5 is 0).
void append_item(std::string *out, long file, long key) {
  const char *type = kTypes[key % 4];
  std::string k = std::to_string(key);
  std::string value;
  switch (key % 4) {
    case 0: value = std::to_string(file * 1000 + key); break;
    case 1: value = std::to_string(key % 2); break;
    case 2: value = std::to_string(key) + ".25"; break;
    default: value = "text of key " + k; break;
  }
  *out += "  <Item>\n    <Key NameSpace=\"tns1:Device\" NiceName=\"Key ";
  *out += k;
  *out += "\">key_";
  *out += k;
  *out += "</Key>\n    <";
  *out += type;
  *out += " NiceName=\"Value ";
  *out += k;
  *out += "\">";
  *out += value;
  *out += "</";
  *out += type;
  *out += ">\n    <Tag>";
  *out += key % 3 == 0 ? "source" : "data";
  *out += "</Tag>\n";
  if (key % 5 == 0) *out += "    <Tag>property-state</Tag>\n";
  *out += "  </Item>\n";
}

bool write_declaration(const std::string &dir, long file, long keys) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Declaration>\n";
  // Room for about 200 bytes a key, so 1000 keys reserve 200100; a longer text merely regrows. The
  // cast needs a count that is not negative, which number() ensures.
  text.reserve(static_cast<size_t>(keys) * 200 + 100);
  for (long key = 0; key < keys; ++key) append_item(&text, file, key);
  text += "</Declaration>\n";
  std::string path = dir + "/declaration" + std::to_string(file) + ".xml";
  GError *error = nullptr;
  if (!g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), &error)) {
    (void)fprintf(stderr, "generate-app: %s\n", error->message);
    g_error_free(error);
    return false;
  }
  return true;
}

// Ends the process with status 2 on a bad count, so callers use the result unchecked. "12k" fails
// because parsing stops at the k; 0 is accepted.
long number(const char *text) {
  char *end = nullptr;
  long value = strtol(text, &end, 10);
  if (*end != '\0' || value < 0) {
    (void)fprintf(stderr, "generate-app: not a count: %s\n", text);
    exit(2);
  }
  return value;
}

}  // namespace

int main(int argc, char **argv) {
  bool single = argc == 4 && std::string(argv[1]) == "--single";
  if (argc != 4) {
    (void)fprintf(stderr, "usage: generate-app DIR FILES KEYS | generate-app --single DIR ITEMS\n");
    return 2;
  }
  const std::string dir = single ? argv[2] : argv[1];
  if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) {
    perror(dir.c_str());
    return 1;
  }
  if (single) return write_declaration(dir, 0, number(argv[3])) ? 0 : 1;
  // Both counts are parsed before the first file is written, so a bad one leaves the directory
  // without new files.
  const long files = number(argv[2]);
  const long keys = number(argv[3]);
  for (long file = 0; file < files; ++file) {
    if (!write_declaration(dir, file, keys)) return 1;
  }
  return 0;
}
