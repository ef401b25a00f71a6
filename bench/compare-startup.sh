#!/bin/sh
# What one conversion costs as a whole process, the way a script or logger
# calling vorlane-cli once per contact pays it: wall time (hyperfine, -N: no
# shell) and instructions (callgrind's total, repeatable on a busy machine) of
#   vorlane-cli IO91WM                             (no terrain tile; run from an empty folder)
#   GeoConvert converting one point to MGRS        (a small peer)
#   vorlane-cli --terrain data, one point on the sample SRTM tile
#   vorlane-cli --terrain data IO91WM, no point on a tile, without a cache of
#     the tiles' checks (its GeoTIFFs are checked through GDAL) and with one
#     an earlier run left (GDAL is never loaded)
#   vorlane-cli --datum ostn15, one point
#   an empty C++ main                              (the floor)
# for each vorlane-cli given, so two builds (before and after) sit side by side.
#
# Usage: bench/compare-startup.sh VORLANE_CLI [VORLANE_CLI...]
# Env:   RUNS (hyperfine's runs, 50)
set -eu
[ "$#" -ge 1 ] || { echo "usage: $0 VORLANE_CLI [VORLANE_CLI...]" >&2; exit 2; }
CLIS=""
for cli in "$@"; do CLIS="$CLIS $(realpath "$cli")"; done
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
RUNS="${RUNS:-50}"
for tool in GeoConvert hyperfine valgrind g++; do
  command -v "$tool" >/dev/null || { echo "compare-startup: $tool is missing (tools/setup.sh)" >&2; exit 2; }
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
printf 'int main() { return 0; }\n' > "$WORK/empty.cpp"
g++ -O2 -o "$WORK/empty" "$WORK/empty.cpp"

# instructions NAME COMMAND...: callgrind's total for one run.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# row NAME COMMAND...: mean wall time and instructions.
row() {
  name="$1"
  shift
  "$@" >/dev/null 2>&1 || { echo "compare-startup: $name failed: $*" >&2; exit 1; }
  # hyperfine -N splits its command as a shell would: each word quoted.
  command=$(for word in "$@"; do printf "'%s' " "$word"; done)
  hyperfine -N -w 3 -r "$RUNS" --export-json "$WORK/t.json" "$command" >/dev/null 2>&1 ||
    { echo "compare-startup: hyperfine failed on $name" >&2; exit 1; }
  mean=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.2f ± %.2f" % (r["mean"]*1000, r["stddev"]*1000))' "$WORK/t.json")
  printf '%-44s %16s ms %14s\n' "$name" "$mean" "$(instructions "$@")"
}

# What runs remember between them (the terrain folders' tile checks) is kept
# here, never in the user's cache.
export XDG_CACHE_HOME="$WORK/cache"

# From an empty folder: the terrain folder defaults to the working one, and
# tiles there would be read. The OSTN15 grid is found beside the program.
mkdir "$WORK/run"
cd "$WORK/run"
printf '%-44s %19s %14s\n' "run" "wall (mean ± sd)" "instructions"
row "empty C++ main" "$WORK/empty"
row "GeoConvert -m (one point)" GeoConvert -m --input-string "51.5 -0.12"
# Paths with no blanks.
for cli in $CLIS; do
  echo "-- $cli"
  row "vorlane-cli IO91WM" "$cli" IO91WM
  row "vorlane-cli --terrain data (SRTM tile)" "$cli" --terrain "$ROOT/data" "36.6225 -84.29"
  # Exported rather than set through env(1), whose exec callgrind would not follow.
  export XDG_CACHE_HOME=/nonexistent/vorlane-bench
  row "vorlane-cli --terrain data IO91WM, no cache" "$cli" --terrain "$ROOT/data" IO91WM
  export XDG_CACHE_HOME="$WORK/cache"
  row "vorlane-cli --terrain data IO91WM, cached" "$cli" --terrain "$ROOT/data" IO91WM
  row "vorlane-cli --datum ostn15" "$cli" --datum ostn15 "51.5 N 1.25 W"
done
