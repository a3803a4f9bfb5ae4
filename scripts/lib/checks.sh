# Shell functions shared by the test scripts; sourced, from the top of the
# source tree, after `set -euo pipefail`. Functions report a failure on
# standard error and return non-zero; callers stop on it.
#
# Under pipefail a `grep -q` at the end of a pipe may stop reading early and
# kill the writer with SIGPIPE, failing the pipe at random: these functions
# match with `grep -c ... >/dev/null`, which reads to the end.

# fail MESSAGE...: stops the calling script.
fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# matches PATTERN [GREP_OPTION...]: standard input has a line matching the
# extended regular expression PATTERN; reads all of its input.
matches() {
  local pattern=$1
  shift
  grep -E -c "$@" -e "$pattern" >/dev/null
}

# contains STRING [GREP_OPTION...]: standard input has a line holding STRING
# as it is; reads all of its input.
contains() {
  local string=$1
  shift
  grep -F -c "$@" -e "$string" >/dev/null
}

# run_example LIBDIR COMMAND...: add, check, remove, check, on example/lights,
# with COMMAND (the tool, or an emulator and the tool) and LD_LIBRARY_PATH
# LIBDIR (may be empty), against a registry of its own in $scratch.
run_example() {
  local libdir=$1 registry="$scratch/registry-$RANDOM$RANDOM" count
  shift
  EVENT2_REGISTRY_DIR="$registry" LD_LIBRARY_PATH="$libdir" "$@" -d example/lights -n Lights -a
  count=$(find "$registry/kel_install" -name '*.decl' | wc -l)
  [ "$count" -eq 3 ] || { echo "expected 3 declarations, found $count" >&2; return 1; }
  matches '^Name=lamp$' -x <"$registry/kel_install/lamp.decl" ||
    { echo "lamp.decl does not name lamp" >&2; return 1; }
  EVENT2_REGISTRY_DIR="$registry" LD_LIBRARY_PATH="$libdir" "$@" -d example/lights -n Lights -r
  count=$(find "$registry/kel_install" -name '*.decl' | wc -l)
  [ "$count" -eq 0 ] || { echo "expected an empty registry, found $count" >&2; return 1; }
}

# check_platform_headers BUILD ROOT: a build against the platform's libraries
# (EDH_PLATFORM_LIBRARIES=ON) in the Ninja folder BUILD read the platform's
# headers from ROOT/usr/include and none of the stand-ins' (the compiler's own
# record of the headers it read, in whichever copy of the tree it built), and
# built no stand-in.
check_platform_headers() {
  local build=$1 root=$2 read_headers
  if [ -e "$build/platform" ]; then
    echo "the platform build in $build built the stand-ins" >&2
    return 1
  fi
  read_headers=$(ninja -C "$build" -t deps)
  [ -n "$read_headers" ] || { echo "$build recorded no header dependencies" >&2; return 1; }
  if grep -E "/platform/(event2|xmlnode)/include/" <<<"$read_headers" | sort -u >&2; then
    echo "the platform build in $build read headers of the stand-ins" >&2
    return 1
  fi
  local header
  for header in event2/event_producer.h xmlnode/xmlnode.h; do
    grep -F -c "$root/usr/include/$header" <<<"$read_headers" >/dev/null ||
      { echo "the platform build in $build did not read $root/usr/include/$header" >&2; return 1; }
  done
}

# check_hardening FILE...: hardening-check passes on each file: PIE, stack
# protector, fortified functions, RELRO, immediate binding. Its control-flow
# check looks for the x86 CET note only, which the C library's start files
# of Debian 12 lack, and cannot pass on Arm: it is left out.
# Debian 13's hardening-check adds a branch protection check, for AArch64's
# BTI and PAC: left out for files of other machines.
check_hardening() {
  local f out options branch=false
  # Its --help needs perl-doc: the option is looked up in the script itself.
  if grep -c nobranchprotection "$(command -v hardening-check)" >/dev/null; then branch=true; fi
  for f in "$@"; do
    options=(--nocfprotection)
    if "$branch" && ! readelf -h "$f" | grep -c 'Machine: *AArch64' >/dev/null; then
      options+=(--nobranchprotection)
    fi
    if ! out=$(hardening-check "${options[@]}" "$f" 2>&1); then
      echo "$out" >&2
      echo "hardening-check fails on $f" >&2
      return 1
    fi
    echo "$out"
  done
}

# check_runpaths FILE...: no ELF file has an empty RUNPATH or RPATH entry,
# which the dynamic loader takes as the current folder.
check_runpaths() {
  local f path
  for f in "$@"; do
    path=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
    case ":$path:" in
      *::*) [ -z "$path" ] || { echo "$f: empty entry in the run path \"$path\"" >&2; return 1; } ;;
    esac
  done
}

# elf_files DIR: the ELF files under DIR, one a line.
elf_files() {
  find "$1" -type f -print0 | while IFS= read -r -d '' f; do
    if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; then
      printf '%s\n' "$f"
    fi
  done
}

# has_relation RELATIONS NAME: NAME is among RELATIONS (a control field's
# value), also under the name Debian's 64-bit time transition gave some
# library packages (NAMEt64).
has_relation() {
  tr ',|' '\n\n' <<<"$1" | sed 's/^ *//; s/ *(.*//; s/:.*//' | contains "$2" -x -e "$2t64"
}

# quietly LOG COMMAND...: COMMAND's output goes to LOG, and is shown when it
# fails.
quietly() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log"; fail "failed (output above): $*"; }
}

# dpkg_root_init ROOT: an empty dpkg database in ROOT in which the host's
# packages and architectures count as installed, so that dependencies
# resolve without installing them.
dpkg_root_init() {
  mkdir -p "$1/var/lib/dpkg/info" "$1/var/lib/dpkg/updates" "$1/var/lib/dpkg/triggers"
  cp /var/lib/dpkg/status "$1/var/lib/dpkg/status"
  [ ! -e /var/lib/dpkg/arch ] || cp /var/lib/dpkg/arch "$1/var/lib/dpkg/arch"
}

# dpkg_root ROOT DPKG_ARGUMENT...: dpkg on ROOT, maintainer scripts run from
# the host (they honour DPKG_ROOT). dpkg's complaints about the host's file
# lists, which are not copied, are shown only when it fails.
dpkg_root() {
  local root=$1 out
  shift
  out=$(dpkg --root="$root" --log=/dev/null --no-triggers --force-script-chrootless "$@" 2>&1) || {
    grep -v 'files list file for package' <<<"$out" >&2
    return 1
  }
}

# installed ROOT PACKAGE[:ARCH]: the package is installed in ROOT.
installed() {
  [ "$(dpkg-query --admindir="$1/var/lib/dpkg" -W -f='${db:Status-Status}' "$2" 2>/dev/null)" = installed ]
}

# in_scratch_system COMMAND: the shell command line COMMAND, as root, in this
# system as it is but with its changes kept apart and dropped afterwards: an
# overlay over / whose writes go to a tmpfs, in a mount namespace of its own,
# with /proc, /dev and /sys, and the build/ folder of the source tree, bound
# in, so that only what it writes there stays. For checks that install
# packages, which the system itself never gets.
in_scratch_system() {
  unshare --mount --propagation private /bin/bash -c '
    set -e
    top=$1 command=$2 scratch=$1/build/scratch-system
    mkdir -p "$scratch"
    mount -t tmpfs tmpfs "$scratch"
    mkdir "$scratch/upper" "$scratch/work" "$scratch/root"
    mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
    for m in proc dev sys; do mount --rbind "/$m" "$scratch/root/$m"; done
    mount --bind "$top/build" "$scratch/root$top/build"
    exec chroot "$scratch/root" /bin/bash -c "cd \"\$1\" && $command" scratch "$top"' \
    in_scratch_system "$PWD" "$1"
}
