# What the install checks know of the Debian packages that the job
# "packages" (and "cross" for other architectures) builds with
# dpkg-buildpackage in build/debian/ARCH/; sourced after checks.sh.

version=$(dpkg-parsechangelog -SVersion)
# The release's date, which dpkg-buildpackage takes for SOURCE_DATE_EPOCH.
release_epoch=$(dpkg-parsechangelog -STimestamp)
host_arch=$(dpkg --print-architecture)
packages=(event-declaration-handler event-declaration-handler-dbgsym
  event-declaration-tools event-declaration-tools-dbgsym
  edh-platform-standins edh-platform-standins-dev edh-platform-standins-dbgsym)

# package_dir [ARCH]: where the packages for ARCH (default: this machine's)
# are built; dpkg-buildpackage writes them beside the source copy in src/.
package_dir() { echo "build/debian/${1:-$host_arch}"; }

# deb PACKAGE [ARCH]: the package's file.
deb() { echo "$(package_dir "${2:-}")/$1_${version}_${2:-$host_arch}.deb"; }

# field PACKAGE NAME [ARCH]: one control field of a built package.
field() { dpkg-deb -f "$(deb "$1" "${3:-}")" "$2"; }

# all_debs [ARCH]: every package's file, one a line.
all_debs() {
  local p
  for p in "${packages[@]}"; do deb "$p" "${1:-}"; done
}

# libdir_of ARCH: the stand-ins' library folder for ARCH, below usr/; this
# machine's is $multiarch_libdir.
libdir_of() { echo "lib/$(dpkg-architecture -a"$1" -qDEB_HOST_MULTIARCH 2>/dev/null)"; }
multiarch_libdir=$(libdir_of "$host_arch")

# need_packages [ARCH]: stops unless the packages are built.
need_packages() {
  [ -e "$(deb event-declaration-handler "${1:-}")" ] ||
    fail "no packages in $(package_dir "${1:-}"): run scripts/test-install packages first"
}

# copy_tree DIR: the source tree as it is in the working folder (committed or
# not, less what git ignores), copied into DIR.
copy_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
    tar --null -T - -cf - | tar -xf - -C "$1"
}

# build_packages DIR LOG DPKG_BUILDPACKAGE_OPTION...: a fresh copy of the
# tree in DIR/src, and its packages built beside it under umask 022, the
# output in LOG and shown when the build fails.
build_packages() {
  local dir=$1 log=$2
  shift 2
  rm -rf "$dir"
  copy_tree "$dir/src"
  (cd "$dir/src" && umask 022 &&
   dpkg-buildpackage -us -uc -b -j"$(nproc)" "$@") >"$log" 2>&1 ||
    { tail -n 80 "$log"; fail "dpkg-buildpackage $* failed (whole output: $log)"; }
}

# depends_names DEB: the names in the package's Depends, one a line, in order.
depends_names() {
  dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/[ :(].*//' | sed '/^$/d'
}
