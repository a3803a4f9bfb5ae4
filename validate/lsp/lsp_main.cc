#include "validate/lsp/lsp_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <glib.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "validate/lsp/framing.h"
#include "validate/lsp/server.h"

namespace {

constexpr char kProgram[] = "event-declaration-validate";

void say(const std::string &text) {
  const std::string line = std::string(kProgram) + " --lsp: " + text + "\n";
  (void)fputs(line.c_str(), stderr);
}

// GLib's messages, and anything printed, go to standard error: standard
// output carries messages of the protocol alone.
void to_standard_error(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer) {
  const char *kind = (level & G_LOG_LEVEL_ERROR) != 0      ? "error"
                     : (level & G_LOG_LEVEL_CRITICAL) != 0 ? "critical"
                     : (level & G_LOG_LEVEL_WARNING) != 0  ? "warning"
                                                           : "message";
  (void)fprintf(stderr, "%s: %s: %s\n", domain != nullptr ? domain : kProgram, kind, message);
}

void print_to_standard_error(const gchar *text) {
  (void)fputs(text, stderr);
}

// The protocol's own descriptor: standard output as it was, while the
// descriptor 1 itself, and with it stdout, goes to standard error.
int protocol_output() {
  const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return -1;
  return out;
}

}  // namespace

int lsp_main() {
  g_log_set_default_handler(to_standard_error, nullptr);
  g_set_print_handler(print_to_standard_error);
  // A client gone is a write that fails, not a signal.
  (void)signal(SIGPIPE, SIG_IGN);
  const int out = protocol_output();
  if (out < 0) {
    say(std::string("cannot set up the output: ") + g_strerror(errno));
    return 1;
  }
  Server server([out](const std::string &body) { return write_frame(out, body); });
  FrameReader reader(STDIN_FILENO);
  while (!server.done()) {
    // The checks wait while more input is there: the latest text wins.
    if (!reader.more_ready()) server.idle();
    if (server.done()) break;
    std::string body;
    std::string why;
    switch (reader.next(&body, &why)) {
      case FrameReader::Read::kMessage: server.receive(body); break;
      case FrameReader::Read::kSkipped:
        say("dropped " + why);
        server.refuse("dropped " + why);
        break;
      case FrameReader::Read::kEnd: (void)close(out); return server.exit_status();
      case FrameReader::Read::kBroken:
        say("the input cannot be read on: " + why);
        (void)close(out);
        return 1;
    }
  }
  (void)close(out);
  return server.exit_status();
}
