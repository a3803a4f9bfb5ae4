// System log lines captured by the preloaded or linked log capture library.
#pragma once

#include <map>
#include <string>
#include <vector>

struct LogLine {
  int priority;
  std::string message;
  bool operator==(const LogLine &) const = default;
};

// One entry the tool sent with the journal's native protocol.
struct JournalEntry {
  int result = 0;                  // what the send returned to the tool
  std::vector<std::string> names;  // the field names, in the order sent
  std::map<std::string, std::string> fields;
};

struct CapturedLog {
  std::vector<std::string> openlog;  // "ident\toption\tfacility", one per call
  std::vector<LogLine> lines;
  std::vector<JournalEntry> journal;
  double run_seconds = -1;  // from the first openlog to a normal exit, or -1
};

// Reads a capture file written by the log capture library.
CapturedLog read_captured_log(const std::string &path);

// For tests linked with the capture library: captures this process's log
// lines into a private file for as long as it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  std::vector<LogLine> lines() const;
  std::vector<JournalEntry> journal() const;

 private:
  std::string dir_;
  std::string file_;
};

void PrintTo(const LogLine &line, std::ostream *out);
