// Runs the real tool binary as a child process, with its system log captured
// and its event library chosen, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <cstdint>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/log_lines.h"
#include "tests/support/program_run.h"

struct ToolResult {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
  std::vector<std::string> openlog;  // "ident\toption\tfacility", one per call
  std::vector<LogLine> log;
  std::vector<JournalEntry> journal;  // what the tool sent to the journal
  double seconds = 0;                 // wall time of the run
  double run_seconds = -1;            // the tool's own time from openlog to exit, or -1
  bool killed = false;                // it outlived kill_timeout_seconds() and was killed
};

enum class EventLibrary : std::uint8_t {
  kStandIn,  // the real stand-in registry
  kFake,     // the scriptable fake
};

struct ToolOptions {
  EventLibrary library = EventLibrary::kStandIn;
  std::string registry;                    // EVENT2_REGISTRY_DIR for the stand-in
  std::string fake_answer;                 // FAKE_EVENT2_ANSWER for the fake
  std::string fake_calls;                  // FAKE_EVENT2_CALLS for the fake
  std::string preload;                     // a further library to preload
  std::map<std::string, std::string> env;  // anything else
  std::string out_to;                      // where standard output goes, if not to |out|
};

ToolResult run_tool(const std::vector<std::string> &args, const ToolOptions &options = {});

// The same, bound by file modes as any user is (bound_by_modes); none when
// this machine cannot run it so.
std::optional<ToolResult> run_tool_bound_by_modes(const std::vector<std::string> &args,
                                                  const ToolOptions &options = {});

// Whether |result| came from a run that ended before its deadline. A run
// that waits for the deadline takes at least 3 s; one that ends on its last
// answer takes milliseconds, so the margin is wide. Under a wrapper the wall
// time is mostly the wrapper's, so the tool's own time from openlog to exit is
// checked instead, against the deadline itself.
::testing::AssertionResult ended_before_deadline(const ToolResult &result);

// Whether |result| came from a run that the deadline ended: not before 3 s,
// and not long after (longer under a wrapper).
::testing::AssertionResult ended_at_deadline(const ToolResult &result);

// Starts the tool against the stand-in registry at |registry| without waiting
// for it; the caller reaps the returned pid.
int start_tool(const std::vector<std::string> &args, const std::string &registry);

// Waits for |pid| to end, at most kill_timeout_seconds(); its exit status, or
// -1 when it did not exit. One still running then is killed, and the test
// fails.
int wait_tool(int pid);
