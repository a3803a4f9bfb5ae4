// The transcripts of the docs and man pages: commands of the tool and the
// validator, and files they show, run in the source folder so that paths
// read as from there.
#pragma once

#include <map>
#include <string>

struct TranscriptPrograms {
  std::string tool;       // event-declaration-handler
  std::string validator;  // event-declaration-validate
  std::string work_dir;   // a scratch folder of the run's own (the stand-in's registry)
};

// Every transcript by name, as plain text: each command as a shell line,
// what it printed and its exit status; each file shown with its text.
// False, with the reason in |why|, when a program cannot be run.
bool make_transcripts(const std::string &source_dir, const TranscriptPrograms &programs,
                      std::map<std::string, std::string> *transcripts, std::string *why);

// |text| as it stands in a page: a Markdown code block, or in a man page a
// roff example.
std::string formatted_transcript(const std::string &text, bool roff);
