// Runs a program of this project as a child process for the tests: behind the
// wrapper named by $TOOL_WRAPPER (such as valgrind or an emulator) when the
// test run sets one, and killed when it outlives kill_timeout_seconds(), so
// that a program that hangs fails its test instead of the whole run.
#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  bool killed = false;
  std::string out;
  std::string err;
  double seconds = 0;  // wall time
};

// Whether the test run starts programs behind a wrapper.
bool under_wrapper();

// How long a program may run before it is killed: longer behind a wrapper.
double kill_timeout_seconds();

// |program| and |args|, behind the wrapper.
std::vector<std::string> wrapped_command(const std::string &program,
                                         const std::vector<std::string> &args);

// |argv| as the NULL-terminated vector the spawn functions take; it points
// into |argv|.
std::vector<gchar *> c_argv(const std::vector<std::string> &argv);

// Reaps |pid| into |wait_status|, waiting at most |timeout| seconds. Returns
// false, with a test failure, when it had to be killed or is not our child.
bool reap_within(int pid, double timeout, int *wait_status);

// Runs |program| with |args| behind the wrapper, in environment |env| (NULL:
// this process's), and waits for it at most kill_timeout_seconds(). Standard
// output goes to |out_to| when given (such as /dev/full), and |out| is empty.
ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                          gchar **env = nullptr, const std::string &out_to = "");

// |argv| made to run bound by file modes as any user is: as root, behind
// setpriv without the capabilities that override them; as another user, as it
// is. None when this machine cannot run it so (no setpriv, or dropping them is
// refused, as in some containers).
std::optional<std::vector<std::string>> bound_by_modes(std::vector<std::string> argv);

// The same for |argv| as it is, without the wrapper: for a program of the
// host, such as xmllint.
ProgramResult run_command(const std::vector<std::string> &argv, gchar **env = nullptr,
                          const std::string &out_to = "");
