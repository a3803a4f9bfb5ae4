# The test tools of scripts/test-tools, and what becomes of a step that needs
# one that cannot be had: scripts/install-deps records the tool's reason in
# build/unavailable/NAME, and the step is skipped, saying why, instead of
# failing. Sourced from the top of the source tree.
#
# A check that needs a new tool:
#   1. a line in scripts/test-tools (a Debian package, or npm:FOLDER for npm
#      packages locked in scripts/FOLDER/);
#   2. in a script, `needs NAME... || return 0` (or `|| exit 0`) before the
#      step; in a test, a skip with the reason when the tool is absent
#      (GTEST_SKIP() << "no ...: scripts/install-deps installs it"), which
#      skipped_tests then shows.

unavailable_dir=build/unavailable
# What scripts/run-example installs besides the build dependencies: xmllint,
# which its last step runs on the schema.
example_packages=(libxml2-utils)
npm_tools_dir=/var/cache/event-declaration-handler

# test_tools: the names in scripts/test-tools, one a line.
test_tools() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e 's/[[:space:]].*//' scripts/test-tools; }

# tool_unavailable NAME REASON: NAME cannot be had, for REASON.
tool_unavailable() {
  mkdir -p "$unavailable_dir"
  printf '%s\n' "$2" >"$unavailable_dir/${1//\//_}"
  echo "cannot have $1: $2; what needs it is skipped" >&2
}

# tool_available NAME: NAME is there (again).
tool_available() { rm -f "$unavailable_dir/${1//\//_}"; }

# tool_reason NAME: why NAME cannot be had; fails when it can.
tool_reason() { cat "$unavailable_dir/${1//\//_}" 2>/dev/null; }

# needs NAME...: every tool named can be had; otherwise says which step is
# skipped and why, and fails. The step is the caller's description in $step,
# or the calling script's name.
needs() {
  local name reason missing=()
  for name in "$@"; do
    if reason=$(tool_reason "$name"); then missing+=("$name: $reason"); fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "== skipped: ${step:-$(basename "$0")}, for want of ${missing[*]}"
  return 1
}

# skipped_tests BUILD: the tests of the build folder BUILD that skipped in its
# last ctest run, each with the reason it gave.
skipped_tests() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  awk '/^\[ RUN      \]/ {reason = ""; next}
       /: Skipped$/ {getline; reason = $0; next}
       /^\[  SKIPPED \] [^0-9]/ {sub(/ \([0-9]+ ms\)$/, ""); print "   skipped " $4 ": " reason}' "$log" |
    sort -u
}
