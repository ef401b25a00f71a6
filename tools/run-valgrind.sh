#!/bin/sh
# Runs the Qt window (its test program, offscreen) and vorlane-cli on a few
# lines under valgrind's memcheck; any error or definite leak fails the run.
# What a toolkit or system library reports is suppressed in
# tools/valgrind.supp, each with a line saying why.
set -eu
cd "$(dirname "$0")/.."

# VALGRIND_BUILD names an existing build with the window and tests (the test
# command passes its own); otherwise build-valgrind is made here.
BUILD="${VALGRIND_BUILD:-build-valgrind}"
JOBS="${JOBS:-2}"
if [ -z "${VALGRIND_BUILD:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_BUILD_GUI=ON \
    -DVORLANE_BUILD_TESTS=ON -DVORLANE_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" -j "$JOBS" --target vorlane_window_tests vorlane-cli

VALGRIND="valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
  --show-leak-kinds=definite --track-origins=yes --gen-suppressions=all --num-callers=30
  --suppressions=tools/valgrind.supp"

echo "== window (offscreen)"
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen $VALGRIND "$BUILD/tests/app/vorlane_window_tests"

echo "== vorlane-cli"
# The demo tile and sample sites give heights, sites and a header read; every
# input here is valid, so any failure status is valgrind's.
# shellcheck disable=SC2086
printf 'IO91WM\n51.5 N 1.25 W\n51 30 0 N 0 7 30 W\nSU45638712\n49.5, -124.5\n\n' |
  $VALGRIND "$BUILD/src/cli/vorlane-cli" --terrain data --home IO91WM --json >/dev/null
# shellcheck disable=SC2086
$VALGRIND "$BUILD/src/cli/vorlane-cli" --terrain data --sites data/sites.dat --imperial >/dev/null
# Inputs that do not read make vorlane-cli itself exit with 1, so here the
# log must show that valgrind found nothing.
log="$BUILD/valgrind-invalid.log"
# shellcheck disable=SC2086
printf 'not a place\n95 N 0 E\n%s\n\377\376"\\\n' "$(head -c 3000 /dev/zero | tr '\0' 9)" |
  $VALGRIND --log-file="$log" "$BUILD/src/cli/vorlane-cli" --terrain data --json >/dev/null || true
grep -q 'ERROR SUMMARY: 0 errors' "$log" || { cat "$log"; exit 1; }
echo "valgrind: no errors"
