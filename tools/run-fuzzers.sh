#!/bin/sh
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs each for the given
# number of seconds, at most PARALLEL (default 2) at once; JOBS sets the
# build's parallelism (default PARALLEL).
#   tools/run-fuzzers.sh SECONDS [TARGET...]     e.g. tools/run-fuzzers.sh 600 fuzz_cli
# Seeds come from fuzz/corpus/<name>/ and are never written to; inputs the run
# finds go to build-fuzz/corpus/<name>/ and are reused by the next run. Crashes,
# hangs and leaks are saved in build-fuzz/artifacts/<name>/; each run's log is
# build-fuzz/logs/<name>.log. Exit status 1 when any fuzzer found something.
set -eu
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
SECONDS_EACH="$1"
shift
PARALLEL="${PARALLEL:-2}"
BUILD=build-fuzz
ALL="fuzz_locator fuzz_window fuzz_sites fuzz_terrain fuzz_fine_tiles fuzz_pasted fuzz_cli fuzz_cli_options fuzz_ostn15 fuzz_gpsd fuzz_wsjtx fuzz_logger_rotor fuzz_adif fuzz_edi fuzz_site_files fuzz_ascii_grids fuzz_sky_time fuzz_mbtiles fuzz_natural_earth fuzz_tile_extents"
TARGETS="${*:-$ALL}"

# Through ccache when there is one, as the other builds.
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLANE_FUZZ=ON -DVORLANE_BUILD_GUI=OFF -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=OFF \
  $LAUNCHER >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "${JOBS:-$PARALLEL}" --target $TARGETS

mkdir -p "$BUILD/logs"
# The terrain, site list and CLI targets write each input out as a file.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
run_one() {
  name="$1"
  seeds="fuzz/corpus/${name#fuzz_}"
  mkdir -p "$BUILD/corpus/$name" "$BUILD/artifacts/$name"
  # A hang is an input that takes more than 10 s; leaks are reported at exit
  # of each input that leaked.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$name/" \
    "$BUILD/corpus/$name" "$seeds" >"$BUILD/logs/$name.log" 2>&1
}

status=0
pids=""
running=0
for name in $TARGETS; do
  echo "running $name for ${SECONDS_EACH}s"
  ( if run_one "$name"; then echo "$name: no finding"; else echo "$name: FOUND A FAULT, see $BUILD/logs/$name.log"; exit 1; fi ) &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    set -- $pids
    wait "$1" || status=1
    shift
    pids="$*"
    running=$((running - 1))
  fi
done
for pid in $pids; do
  wait "$pid" || status=1
done

for name in $TARGETS; do
  log="$BUILD/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  echo "$name: ${runs:-?} runs, ${rate:-?} exec/s"
done
exit "$status"
