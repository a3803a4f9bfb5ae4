# What the install checks know of the Debian packages that
# scripts/build-packages makes in build/packages/; sourced after checks.sh.

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -STimestamp)
export SOURCE_DATE_EPOCH
# The configure step checks that the changelog and the project agree.
version=$(dpkg-parsechangelog -l packaging/changelog -SVersion)
packages=(event-declaration-handler event-declaration-handler-dbg
  event-declaration-tools event-declaration-tools-dbg
  edh-platform-standins edh-platform-standins-dev edh-platform-standins-dbg)

# deb PACKAGE [DIR]: the package's file in DIR (default build/packages).
deb() { echo "${2:-build/packages}/$1_${version}_$(dpkg --print-architecture).deb"; }

# field PACKAGE NAME: one control field of a built package.
field() { dpkg-deb -f "$(deb "$1")" "$2"; }

# all_debs: every package's file, one a line.
all_debs() {
  local p
  for p in "${packages[@]}"; do deb "$p"; done
}

# The stand-ins' multiarch library folder, below usr/.
multiarch_libdir=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
multiarch_libdir=lib/$multiarch_libdir

# need_packages: stops unless the packages are built.
need_packages() {
  [ -e "$(deb event-declaration-handler)" ] ||
    fail "no packages in build/packages: run scripts/install-checks/packages first"
}
