// Runs a command once and prints its wall time in microseconds and its peak
// resident memory in KB, "WALL_US PEAK_KB": from just before the process is
// spawned to just after it is reaped, so that a run of a few milliseconds is
// timed without the cost of a shell or of a timing tool's own start. The
// command's output goes to /dev/null. Leading NAME=VALUE words set the
// command's environment, as env(1) would, without a process of their own.
// Usage: time-run [NAME=VALUE...] COMMAND [ARG...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

namespace {

long long now_us() {
  timespec now{};
  (void)clock_gettime(CLOCK_MONOTONIC, &now);  // cannot fail: the clock always exists
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char **argv) {
  int first = 1;
  for (; first < argc && strchr(argv[first], '=') != nullptr; ++first) {
    char *equals = strchr(argv[first], '=');
    *equals = '\0';
    setenv(argv[first], equals + 1, 1);
  }
  if (first >= argc) {
    (void)fprintf(stderr, "usage: time-run [NAME=VALUE...] COMMAND [ARG...]\n");
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const long long start = now_us();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[first], &actions, nullptr, argv + first, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    (void)fprintf(stderr, "time-run: %s: %s\n", argv[first], strerror(failed));
    return 2;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      perror("time-run: wait4");
      return 2;
    }
  }
  const long long end = now_us();
  (void)printf("%lld %ld\n", end - start, usage.ru_maxrss);
  return 0;
}
