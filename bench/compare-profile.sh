#!/bin/sh
# A 19,000 km path profile, as whole processes side by side: vorlane-cli
# --profile against bench/profile_floor.py, a plain numpy/GDAL program doing
# the same job (same samples on the same sphere, each tile read once with
# GDAL, heights bilinear in four posts, vectorised). The path runs from
# -30.3,-70.7 on a bearing of 75 degrees, over hard links of one made-up
# 3601 x 3601 SRTM1 tile in every cell about it, as bench_profile's
# ProfileWorld has it. The script first checks that the two agree on every
# sample (heights equal within rounding), then times both with hyperfine
# (wall and CPU) and takes each one's peak RSS with /usr/bin/time.
#
# Usage: bench/compare-profile.sh [BUILD_DIR]   (default build-bench, Release)
# Env:   RUNS (5), STEP (vorlane-cli's default step; metres, given to both)
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${1:-build-bench}"
RUNS="${RUNS:-5}"
STEP="${STEP:-}"
PY=/usr/bin/python3

for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare-profile: $tool is missing (tools/setup.sh)" >&2; exit 2; }
done
"$PY" -c "import numpy, osgeo.gdal" 2>/dev/null ||
  { echo "compare-profile: $PY lacks numpy or osgeo.gdal (tools/setup.sh)" >&2; exit 2; }

if [ ! -x "$BUILD/src/cli/vorlane-cli" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_BUILD_GUI=OFF \
    -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target vorlane-cli
fi
CLI="$ROOT/$BUILD/src/cli/vorlane-cli"
FLOOR="$ROOT/bench/profile_floor.py"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/tiles"
"$PY" "$FLOOR" tiles "$WORK/tiles" > "$WORK/ends.txt"
HOME_AT="$(sed -n 1p "$WORK/ends.txt")"
TO="$(sed -n 2p "$WORK/ends.txt")"
echo "path from $HOME_AT to $TO over $(sed -n 3p "$WORK/ends.txt") tiles" >&2

STEP_OPTION=""
[ -z "$STEP" ] || STEP_OPTION="--step $STEP"
CLI_RUN="'$CLI' --terrain '$WORK/tiles' --home '$HOME_AT' --profile '$TO' $STEP_OPTION"
FLOOR_RUN="'$PY' '$FLOOR' run '$WORK/tiles' '$HOME_AT' '$TO' ${STEP:-0}"

sh -c "$CLI_RUN" > "$WORK/profile.csv" 2> "$WORK/profile.err" ||
  { cat "$WORK/profile.err" >&2; exit 1; }
"$PY" "$FLOOR" check "$WORK/tiles" "$HOME_AT" "$TO" "$WORK/profile.csv" "${STEP:-0}" >&2
echo "vorlane-cli's output: md5 $(md5sum < "$WORK/profile.csv" | cut -d' ' -f1)" >&2

hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json "$WORK/times.json" \
  -n vorlane-cli "$CLI_RUN > /dev/null 2>&1" \
  -n numpy-gdal "$FLOOR_RUN > /dev/null" >&2

peak() { /usr/bin/time -f %M sh -c "$1 > /dev/null 2>&1" 2>&1 >/dev/null | tail -1; }
CLI_KIB="$(peak "exec $CLI_RUN")"
FLOOR_KIB="$(peak "exec $FLOOR_RUN")"

"$PY" - "$WORK/times.json" "$CLI_KIB" "$FLOOR_KIB" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss = {"vorlane-cli": int(sys.argv[2]) / 1024, "numpy-gdal": int(sys.argv[3]) / 1024}
print(f"{'':<12} {'wall s':>8} {'cpu s':>8} {'peak RSS MiB':>13}")
for name, r in runs.items():
    print(f"{name:<12} {r['mean']:>8.3f} {r['user'] + r['system']:>8.3f} {rss[name]:>13.1f}")
cli, floor = runs["vorlane-cli"], runs["numpy-gdal"]
print(f"numpy-gdal / vorlane-cli: wall {floor['mean'] / cli['mean']:.2f}x   "
      f"cpu {(floor['user'] + floor['system']) / (cli['user'] + cli['system']):.2f}x   "
      f"(target >= 3; vorlane-cli peak RSS target < 150 MiB)")
PY
