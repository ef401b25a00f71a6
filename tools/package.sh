#!/bin/sh
# Builds the .deb and .rpm packages: a Release build of the two programs only,
# in a folder of its own (build-package, or $PACKAGE_BUILD), installed under
# /usr. The packages land in $PACKAGE_BUILD/packages.
set -eu
cd "$(dirname "$0")/.."

BUILD="${PACKAGE_BUILD:-build-package}"
JOBS="${JOBS:-$(nproc)}"

# Through the compiler cache when there is one: a build of unchanged sources is cheap.
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

# Debian's hardening flags (fortified functions, read-only relocations bound
# at start), as its own packages are built.
CXXFLAGS=""
LDFLAGS=""
if command -v dpkg-buildflags >/dev/null 2>&1; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
fi

# shellcheck disable=SC2086
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORLANE_WERROR=ON -DVORLANE_BUILD_GUI=ON -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" $LAUNCHER >/dev/null
cmake --build "$BUILD" -j "$JOBS"
rm -rf "$BUILD/packages"
(cd "$BUILD" && cpack -G DEB && cpack -G RPM)
ls "$BUILD"/packages/*.deb "$BUILD"/packages/*.rpm
