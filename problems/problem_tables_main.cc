// problem-tables --check|--write SOURCE_DIR: compares the catalog and the
// generated sections of the docs and man pages with what the table of problems
// gives, or writes it into them.
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "problems/problem_tables.h"

namespace {

constexpr char kCatalog[] = "log/event-declaration-handler.catalog";

bool read(const std::string &path, std::string *text) {
  g_autofree gchar *contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    (void)fprintf(stderr, "problem-tables: %s\n", error->message);
    return false;
  }
  // Assigning by length keeps any bytes after an embedded NUL, so the comparison covers the whole
  // file.
  text->assign(contents, length);
  return true;
}

bool write(const std::string &path, const std::string &text) {
  g_autoptr(GError) error = nullptr;
  // GLib writes a temporary file and renames it over the target, so a failed write does not leave
  // half a text there.
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    (void)fprintf(stderr, "problem-tables: %s\n", error->message);
    return false;
  }
  return true;
}

// Checks or rewrites |file| as a whole (|name| NULL) or its section |name|.
bool handle(const std::string &root, const char *file, const char *name, const std::string &wanted,
            bool update) {
  const std::string path = root + "/" + file;
  std::string text;
  // Each call reads the file afresh, so when two sections share a file, the second rewrite starts
  // from the result of the first and keeps it.
  if (!read(path, &text)) return false;
  std::string found = text;
  if (name != nullptr && !find_section(text, name, &found)) {
    (void)fprintf(
        stderr, "problem-tables: %s: no section \"BEGIN GENERATED %s\" ... \"END GENERATED %s\"\n",
        file, name, name);
    return false;
  }
  // Returning here means --write leaves a file that already matches untouched, along with its
  // modification time.
  if (found == wanted) return true;
  if (!update) {
    (void)fprintf(stderr,
                  "problem-tables: %s%s%s differs from the table of problems: build the target "
                  "update-problem-tables and commit the result\n",
                  file, name != nullptr ? ", section " : "", name != nullptr ? name : "");
    return false;
  }
  if (name == nullptr) {
    text = wanted;
  } else {
    replace_section(&text, name, wanted);
  }
  (void)printf("problem-tables: rewrote %s%s%s\n", file, name != nullptr ? ", section " : "",
               name != nullptr ? name : "");
  return write(path, text);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || (strcmp(argv[1], "--check") != 0 && strcmp(argv[1], "--write") != 0)) {
    (void)fprintf(stderr, "usage: problem-tables --check|--write SOURCE_DIR\n");
    // Status 2 sets a wrong command line apart from 1, which stands for a difference or a file
    // that failed.
    return 2;
  }
  const bool update = strcmp(argv[1], "--write") == 0;
  const std::string root = argv[2];
  bool same = handle(root, kCatalog, nullptr, catalog_text(), update);
  for (const GeneratedSection &section : generated_sections()) {
    // handle comes before && so that it runs for every section: with the operands swapped, one
    // failure would skip the rest, leaving them unreported or unwritten.
    same = handle(root, section.file, section.name, section.render(), update) && same;
  }
  // A successful rewrite counts as the same, so --write gives 0 where --check would give 1.
  return same ? 0 : 1;
}
