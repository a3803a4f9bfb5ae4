// What the docs, the man pages and the journal catalog say about each
// problem, made from the table of problems. The files keep the text where it
// can be read without a build; the doc-sections program checks that they hold
// what the table gives, or writes it into them.
#pragma once

#include <string>
#include <vector>

// The journal catalog: one entry per kind of line, keyed by its MESSAGE_ID.
std::string catalog_text();

// A section of a source file that is made from the table: the text between the
// line holding "BEGIN GENERATED <name>" and the line holding "END GENERATED
// <name>" (doc/marked_sections.h).
struct GeneratedSection {
  const char *file;  // relative to the source tree
  const char *name;
  std::string (*render)();
};

// Every generated section of the docs and man pages.
const std::vector<GeneratedSection> &generated_sections();
