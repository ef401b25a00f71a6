#!/bin/sh
# Builds everything and runs every test: first a normal build, then the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# short run of every fuzzer (clang) and of the window and vorlane-cli under
# valgrind, and last the .deb and .rpm built and checked as installed.
set -eu
cd "$(dirname "$0")/.."

./tools/setup.sh

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
JOBS="$(nproc)"

# Compiles go through ccache when there is one: its cache lives outside the
# clone, so a fresh clone of unchanged sources compiles little.
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# Where the time goes, in the log: seconds since the start at each stage.
START="$(date +%s)"
stage() { echo "== $1 (at $(($(date +%s) - START)) s)"; }

stage "normal build and tests"

# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_WERROR=ON -DVORLANE_BUILD_GUI=ON -DVORLANE_BUILD_TESTS=ON -DVORLANE_BUILD_BENCH=ON $LAUNCHER
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

stage "sanitizer build and tests"
# shellcheck disable=SC2086
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLANE_WERROR=ON \
  -DVORLANE_SANITIZE=ON -DVORLANE_BUILD_BENCH=OFF $LAUNCHER
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan-suppressions.txt" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

stage "fuzzers and valgrind"
# Smoke runs only: tools/run-fuzzers.sh with a longer time is the real search.
JOBS="$JOBS" ./tools/run-fuzzers.sh 20
JOBS="$JOBS" VALGRIND_BUILD=build ./tools/run-valgrind.sh

# A Release build of the two programs only, through ccache when present, so
# a run after an unchanged one compiles nothing.
stage "packages"
JOBS="$JOBS" ./tools/package.sh
./tools/check-package.sh
stage "done"
