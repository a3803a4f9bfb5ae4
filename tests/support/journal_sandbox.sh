#!/bin/sh
# Runs a command beside a systemd-journald of its own and leaves what that
# journal holds in OUT. Meant to be the first process of fresh mount and PID
# namespaces:
#   unshare --mount --pid --fork --mount-proc --kill-child \
#     journal_sandbox.sh OUT CATALOG JOURNALD COMMAND...
# Nothing of the host's journal, configuration or catalog is touched: every
# mount below is private to the namespace and ends with it.
# OUT receives: status (COMMAND's exit status), export (the tool's entries in
# journalctl's export format), explained (the same with journalctl -x, which
# adds each entry's catalog text), journald.err. Exit status 77: the journal
# did not come up.
set -eu
out=$1 catalog=$2 journald=$3
shift 3

mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /var/log
mkdir -p /run/systemd/journal /run/sandbox/root/usr/lib/systemd/catalog

# A quiet journal in memory: no kernel messages, no forwarding, no limits,
# and the kernel's audit left as it is (journald older than the Audit= key
# ignores it with a warning).
cat >/run/sandbox/journald.conf <<'CONF'
[Journal]
Storage=volatile
ReadKMsg=no
Audit=no
ForwardToSyslog=no
ForwardToKMsg=no
ForwardToConsole=no
ForwardToWall=no
RateLimitBurst=0
CONF
mount --bind /run/sandbox/journald.conf /etc/systemd/journald.conf
for d in /etc/systemd/journald.conf.d /usr/lib/systemd/journald.conf.d; do
  if [ -d "$d" ]; then mount -t tmpfs tmpfs "$d"; fi
done

"$journald" 2>"$out/journald.err" &
journald_pid=$!
# Up once it has its socket and its journal file, and still running: a
# journald that cannot run here (no cgroups, say) may make the socket and
# exit.
tries=0
until [ -S /run/systemd/journal/socket ] && [ -n "$(find /run/log/journal -name '*.journal' 2>/dev/null)" ]; do
  if ! kill -0 "$journald_pid" 2>/dev/null; then exit 77; fi
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then exit 77; fi  # 10 s
  sleep 0.1
done
kill -0 "$journald_pid" 2>/dev/null || exit 77

status=0
"$@" || status=$?
echo "$status" >"$out/status"

journalctl --sync
journalctl --directory=/run/log/journal --no-pager -o export \
  -t "Event declaration handler" >"$out/export"

# The catalog as the package installs it, compiled into a database that only
# this namespace sees at the place journalctl -x reads it.
cp "$catalog" /run/sandbox/root/usr/lib/systemd/catalog/
journalctl --update-catalog --root=/run/sandbox/root
mount -t tmpfs tmpfs /var/lib
mkdir -p /var/lib/systemd/catalog
cp /run/sandbox/root/var/lib/systemd/catalog/database /var/lib/systemd/catalog/
journalctl --directory=/run/log/journal --no-pager -x -o short \
  -t "Event declaration handler" >"$out/explained"
