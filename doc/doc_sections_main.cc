// doc-sections --check|--write SOURCE_DIR [--tool TOOL --validator VALIDATOR --work DIR]
//
// Every section of the source tree that a program writes, in one pass: the
// journal catalog and the generated sections of the docs and man pages, made
// from the table of problems, and, given the programs, the transcripts, made by
// running them. --check fails when a file differs from what they give now;
// --write puts that into the files and keeps the text around the sections.
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "doc/marked_sections.h"
#include "doc/transcripts.h"
#include "problems/problem_tables.h"

namespace {

constexpr char kProgram[] = "doc-sections";
constexpr char kCatalog[] = "log/event-declaration-handler.catalog";

// The pages that may show a transcript.
const char *const kPages[] = {
    "README.md",
    "doc/declaration-files.md",
    "doc/operating.md",
    "doc/developing.md",
    "doc/integrating.md",
    "doc/event-declaration-validate.1.in",
    "doc/event-declaration-handler.1.in",
};

bool read(const std::string &path, std::string *text) {
  g_autofree gchar *contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    (void)fprintf(stderr, "%s: %s\n", kProgram, error->message);
    return false;
  }
  text->assign(contents, length);
  return true;
}

bool write(const std::string &path, const std::string &text) {
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    (void)fprintf(stderr, "%s: %s\n", kProgram, error->message);
    return false;
  }
  return true;
}

// One file being checked or rewritten: its text, changed in memory.
class Page {
 public:
  Page(std::string root, std::string file) : root_(std::move(root)), file_(std::move(file)) {}

  bool load() { return read(root_ + "/" + file_, &text_); }
  const std::string &text() const { return text_; }

  // Compares the whole file, or its section |name| of |kind|, with
  // |wanted|; false when it differs (and is not to be rewritten) or the
  // section's markers are missing.
  bool hold(const char *kind, const std::string &name, const std::string &wanted, bool update) {
    std::string found = text_;
    const std::string shown = kind != nullptr ? ", section " + name : "";
    if (kind != nullptr && !find_section(text_, kind, name, &found)) {
      (void)fprintf(stderr, "%s: %s: no section \"BEGIN %s %s\" ... \"END %s %s\"\n", kProgram,
                    file_.c_str(), kind, name.c_str(), kind, name.c_str());
      return false;
    }
    if (found == wanted) return true;
    if (!update) {
      (void)fprintf(stderr,
                    "%s: %s%s differs from what it is made from: build the target update-docs "
                    "and commit the result\n",
                    kProgram, file_.c_str(), shown.c_str());
      return false;
    }
    if (kind == nullptr) {
      text_ = wanted;
    } else {
      replace_section(&text_, kind, name, wanted);
    }
    (void)printf("%s: rewrote %s%s\n", kProgram, file_.c_str(), shown.c_str());
    changed_ = true;
    return true;
  }

  bool save() const { return !changed_ || write(root_ + "/" + file_, text_); }

 private:
  std::string root_;
  std::string file_;
  std::string text_;
  bool changed_ = false;
};

// The files of the tree that sections are held in: each read once, when first
// asked for, and written once, at the end, whatever kinds of section it holds.
class Pages {
 public:
  explicit Pages(std::string root) : root_(std::move(root)) {}

  // |file|'s page, or null when it cannot be read (said on standard error).
  Page *page(const std::string &file) {
    auto [found, added] = pages_.try_emplace(file, root_, file);
    if (added && !found->second.load()) {
      pages_.erase(found);
      return nullptr;
    }
    return &found->second;
  }

  bool save() const {
    bool saved = true;
    for (const auto &[file, page] : pages_) saved = page.save() && saved;
    return saved;
  }

 private:
  std::string root_;
  std::map<std::string, Page> pages_;
};

// The transcripts of every page against what the programs print.
bool hold_transcripts(const std::string &root, const TranscriptPrograms &programs, Pages *pages,
                      bool update) {
  std::map<std::string, std::string> transcripts;
  std::string why;
  if (!make_transcripts(root, programs, &transcripts, &why)) {
    (void)fprintf(stderr, "%s: cannot make the transcripts: %s\n", kProgram, why.c_str());
    return false;
  }
  bool same = true;
  std::set<std::string> shown;
  for (const char *file : kPages) {
    Page *page = pages->page(file);
    if (page == nullptr) return false;
    const bool roff = g_str_has_suffix(file, ".1.in");
    for (const std::string &name : section_names(page->text(), "TRANSCRIPT")) {
      auto found = transcripts.find(name);
      if (found == transcripts.end()) {
        (void)fprintf(stderr, "%s: %s: no transcript is called %s\n", kProgram, file, name.c_str());
        same = false;
        continue;
      }
      shown.insert(name);
      same =
          page->hold("TRANSCRIPT", name, formatted_transcript(found->second, roff), update) && same;
    }
  }
  for (const auto &[name, text] : transcripts) {
    if (shown.count(name) != 0) continue;
    (void)fprintf(stderr, "%s: the transcript %s is shown nowhere\n", kProgram, name.c_str());
    same = false;
  }
  return same;
}

bool hold_tables(Pages *pages, bool update) {
  Page *catalog = pages->page(kCatalog);
  bool same = catalog != nullptr && catalog->hold(nullptr, "", catalog_text(), update);
  for (const GeneratedSection &section : generated_sections()) {
    Page *page = pages->page(section.file);
    if (page == nullptr) return false;
    same = page->hold("GENERATED", section.name, section.render(), update) && same;
  }
  return same;
}

int usage() {
  (void)fprintf(stderr,
                "usage: %s --check|--write SOURCE_DIR [--tool TOOL --validator VALIDATOR "
                "--work DIR]\n",
                kProgram);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3 || (strcmp(argv[1], "--check") != 0 && strcmp(argv[1], "--write") != 0))
    return usage();
  const bool update = strcmp(argv[1], "--write") == 0;
  const std::string root = argv[2];
  TranscriptPrograms programs;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--tool") == 0) {
      programs.tool = argv[i + 1];
    } else if (strcmp(argv[i], "--validator") == 0) {
      programs.validator = argv[i + 1];
    } else if (strcmp(argv[i], "--work") == 0) {
      programs.work_dir = argv[i + 1];
    } else {
      return usage();
    }
  }
  if (argc % 2 == 0) return usage();
  Pages pages(root);
  bool same = hold_tables(&pages, update);
  // Without the programs (a cross build, whose programs do not run here) the
  // transcripts are left as they are.
  if (!programs.tool.empty() && !programs.validator.empty() && !programs.work_dir.empty()) {
    g_mkdir_with_parents(programs.work_dir.c_str(), 0700);
    same = hold_transcripts(root, programs, &pages, update) && same;
  }
  same = pages.save() && same;
  return same ? 0 : 1;
}
