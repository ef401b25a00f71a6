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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_WERROR=ON -DVORLANE_BUILD_GUI=ON -DVORLANE_BUILD_TESTS=ON -DVORLANE_BUILD_BENCH=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLANE_WERROR=ON \
  -DVORLANE_SANITIZE=ON -DVORLANE_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

# Smoke runs only: tools/run-fuzzers.sh with a longer time is the real search.
JOBS="$JOBS" ./tools/run-fuzzers.sh 20
JOBS="$JOBS" VALGRIND_BUILD=build ./tools/run-valgrind.sh

# A Release build of the two programs only, through ccache when present, so
# a run after an unchanged one compiles nothing.
JOBS="$JOBS" ./tools/package.sh
./tools/check-package.sh
