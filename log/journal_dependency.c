/* Never installed: the tool loads libsystemd only when it first writes to
 * the journal, so its own link no longer names the library. dpkg-shlibdeps
 * reads this object beside the tool's files, and the package depends on
 * libsystemd as it would if the tool were linked with it. */
#include <systemd/sd-journal.h>

int edh_journal_dependency(const struct iovec *fields, int count) {
  return sd_journal_sendv(fields, count);
}
