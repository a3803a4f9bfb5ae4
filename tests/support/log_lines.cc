/*
 * Turns the text file in which the log capture library records log calls, one tab-separated record
 * per line, into structs that tests can compare. read_captured_log picks the parser by a record's
 * leading words. LogCapture directs the capture to a private file through the environment, and its
 * getters read that file afresh at each call.
 */
#include "tests/support/log_lines.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <ostream>

namespace {

// A backslash takes the next character with it, so an escaped backslash before an n gives a
// backslash and an n, not a newline. A lone one at the end stays.
std::string unescape(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[i + 1] == 'n' ? '\n' : text[i + 1] == 't' ? '\t' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "result<TAB>NAME=value<TAB>...", tabs inside values escaped.
JournalEntry parse_journal(const std::string &text) {
  JournalEntry entry;
  size_t start = 0;
  size_t tab = text.find('\t');
  entry.result = std::stoi(text.substr(0, tab));
  while (tab != std::string::npos) {
    start = tab + 1;
    tab = text.find('\t', start);
    // Splitting comes before unescaping, so that an escaped tab stays inside its value.
    std::string field = unescape(text.substr(start, tab == std::string::npos ? tab : tab - start));
    size_t equals = field.find('=');
    std::string name = field.substr(0, equals);
    entry.names.push_back(name);
    // Without the check, npos + 1 would wrap to 0 and give the whole field as its value.
    entry.fields[name] = equals == std::string::npos ? "" : field.substr(equals + 1);
  }
  return entry;
}

}  // namespace

CapturedLog read_captured_log(const std::string &path) {
  CapturedLog log;
  std::ifstream file(path, std::ios::binary);
  long long opened_ns = -1;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("clock\topenlog\t", 0) == 0) {
      opened_ns = std::stoll(line.substr(14));
    } else if (line.rfind("clock\texit\t", 0) == 0 && opened_ns >= 0) {
      // Nanoseconds to seconds: 1000000000 at openlog and 3500000000 at exit give 2.5.
      log.run_seconds = static_cast<double>(std::stoll(line.substr(11)) - opened_ns) / 1e9;
    } else if (line.rfind("openlog\t", 0) == 0) {
      log.openlog.push_back(line.substr(8));
    } else if (line.rfind("syslog\t", 0) == 0) {
      size_t tab = line.find('\t', 7);
      log.lines.push_back({std::stoi(line.substr(7, tab - 7)), unescape(line.substr(tab + 1))});
    } else if (line.rfind("journal\t", 0) == 0) {
      log.journal.push_back(parse_journal(line.substr(8)));
    }
  }
  return log;
}

LogCapture::LogCapture() {
  gchar *dir = g_dir_make_tmp("edh-log-XXXXXX", nullptr);
  dir_ = dir != nullptr ? dir : "/tmp";
  g_free(dir);
  file_ = dir_ + "/log";
  g_setenv("LOG_CAPTURE_FILE", file_.c_str(), TRUE);
}

LogCapture::~LogCapture() {
  g_unsetenv("LOG_CAPTURE_FILE");
  // The file goes first, since g_rmdir removes only an empty directory.
  g_unlink(file_.c_str());
  g_rmdir(dir_.c_str());
}

std::vector<LogLine> LogCapture::lines() const {
  return read_captured_log(file_).lines;
}

std::vector<JournalEntry> LogCapture::journal() const {
  return read_captured_log(file_).journal;
}

void PrintTo(const LogLine &line, std::ostream *out) {
  g_autofree gchar *escaped = g_strescape(line.message.c_str(), nullptr);
  *out << "{" << line.priority << ", \"" << escaped << "\"}";
}
