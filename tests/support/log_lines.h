// System log lines captured by the preloaded or linked log capture library.
#pragma once

#include <string>
#include <vector>

struct LogLine {
  int priority;
  std::string message;
  bool operator==(const LogLine &) const = default;
};

struct CapturedLog {
  std::vector<std::string> openlog;  // "ident\toption\tfacility", one per call
  std::vector<LogLine> lines;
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

 private:
  std::string dir_;
  std::string file_;
};

void PrintTo(const LogLine &line, std::ostream *out);
