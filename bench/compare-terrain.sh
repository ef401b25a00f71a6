#!/bin/sh
# Heights per second for many points, in one run: Vorlane's terrain sources
# (whole tiles cached, four posts interpolated) against gdallocationinfo (the
# nearest post, no interpolation) on the same tiles and the same random
# points: a 600 x 600 GTOPO30-style tile and a 3 arc-second SRTM tile.
# Two Vorlane figures: bench_terrain's (CPU time of the lookups alone, 100,000
# points), and vorlane-cli's as a whole process (--from dec --fields
# height_m, the points read from standard input, output to /dev/null),
# timed by hyperfine beside gdallocationinfo on the same points (the 100,000
# repeated REPEAT times, so that start-up counts little for either).
#
# With LARGE=1 it also times full-size tiles, larger than the processor's
# caches: a 4800 x 6000 GTOPO30 tile (57.6 MB) and a 1 arc-second SRTM tile
# (3601 x 3601), with a million random points each, made here by Python with
# smooth made-up heights (about a minute).
#
# Usage: bench/compare-terrain.sh [BUILD_DIR]   (default build-bench, Release)
# Env:   RUNS (3), REPEAT (10), LARGE (0)
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${1:-build-bench}"
RUNS="${RUNS:-3}"
REPEAT="${REPEAT:-10}"
LARGE="${LARGE:-0}"

for tool in gdallocationinfo hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "compare-terrain: $tool is missing (tools/setup.sh)" >&2; exit 2; }
done

if [ ! -x "$BUILD/bench/bench_terrain" ] || [ ! -x "$BUILD/src/cli/vorlane-cli" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_BUILD_GUI=OFF \
    -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$BUILD" -j2 --target bench_terrain vorlane-cli >/dev/null
CLI="$ROOT/$BUILD/src/cli/vorlane-cli"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The benchmark writes its tiles and points into WORK and keeps them.
VORLANE_BENCH_TILES="$WORK" "$ROOT/$BUILD/bench/bench_terrain" \
  --benchmark_filter='BulkGtopo30Sources|BulkSrtmSources' \
  --benchmark_out="$WORK/vorlane.json" --benchmark_out_format=json >&2

cd "$WORK"
# The same points for both tools, repeated: longitude first for
# gdallocationinfo, the window's decimal form for vorlane-cli.
python3 - "$REPEAT" <<'PY'
import sys
repeat = int(sys.argv[1])
for tile in ("gtopo30", "srtm"):
    points = open(f"{tile}_points.txt").read().splitlines()
    with open(f"{tile}_many.txt", "w") as lonlat, open(f"{tile}_dec.txt", "w") as dec:
        for _ in range(repeat):
            for line in points:
                lon, lat = (float(v) for v in line.split())
                lonlat.write(line + "\n")
                dec.write(f"{abs(lat):.10f} {'N' if lat >= 0 else 'S'} "
                          f"{abs(lon):.10f} {'E' if lon >= 0 else 'W'}\n")
PY
# Every point must get a height from the tile, not "No Data".
for tile in gtopo30 srtm; do
  if "$CLI" --from dec --terrain "$tile" --fields height_m < "${tile}_dec.txt" | grep -q '^$'; then
    echo "compare-terrain: vorlane-cli found no height for some point of $tile" >&2; exit 1
  fi
done

hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json gdal.json \
  -n gdal-gtopo30 "gdallocationinfo -valonly -geoloc gtopo30/W140N90.DEM < gtopo30_many.txt > /dev/null" \
  -n cli-gtopo30 "'$CLI' --from dec --terrain gtopo30 --fields height_m < gtopo30_dec.txt > /dev/null" \
  -n gdal-srtm "gdallocationinfo -valonly -geoloc srtm/N49W123.hgt < srtm_many.txt > /dev/null" \
  -n cli-srtm "'$CLI' --from dec --terrain srtm --fields height_m < srtm_dec.txt > /dev/null" >&2

python3 - vorlane.json gdal.json gtopo30_many.txt <<'PY'
import json, sys
vorlane = {b["name"]: b["items_per_second"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
runs = {r["command"]: r for r in json.load(open(sys.argv[2]))["results"]}
points = sum(1 for _ in open(sys.argv[3]))
def cpu(name):
    return points / (runs[name]["user"] + runs[name]["system"])
def wall(name):
    return points / runs[name]["mean"]
rows = [("GTOPO30 600 x 600", "BulkGtopo30Sources", "gtopo30"),
        ("SRTM 1201 x 1201", "BulkSrtmSources", "srtm")]
print(f"heights per second; {points:,} points a run for the whole processes")
print(f"{'tile':<18} {'unit alone':>12} {'vorlane-cli (cpu)':>18} {'(wall)':>11} "
      f"{'gdallocationinfo (cpu)':>23} {'(wall)':>10} {'cli/gdal (cpu)':>15} {'(wall)':>7}")
for label, ours, tile in rows:
    cli, gdal = f"cli-{tile}", f"gdal-{tile}"
    print(f"{label:<18} {vorlane[ours]:>12,.0f} {cpu(cli):>18,.0f} {wall(cli):>11,.0f} "
          f"{cpu(gdal):>23,.0f} {wall(gdal):>10,.0f} {cpu(cli) / cpu(gdal):>15.1f} "
          f"{wall(cli) / wall(gdal):>7.1f}   (target >= 4)")
PY

[ "$LARGE" = 1 ] || exit 0
mkdir -p large/gtopo30 large/srtm1
python3 - <<'PY'
import array, math, random, sys
def write(path, rows, cols, height):
    posts = array.array("h", [0]) * (rows * cols)
    for r in range(rows):
        base = r * cols
        for c in range(cols):
            posts[base + c] = height(r, c)
    if sys.byteorder == "little":
        posts.byteswap()  # both kinds are big-endian
    open(path, "wb").write(posts.tobytes())
def hills(r, c, sea):
    v = int(900 + 700 * math.sin(c / 411.0) * math.cos(r / 317.0) + 40 * math.sin(c / 9.0 + r / 13.0))
    return v if v > 300 else sea
write("large/gtopo30/W140N90.DEM", 6000, 4800, lambda r, c: hills(r, c, -9999))
open("large/gtopo30/W140N90.HDR", "w").write(
    "BYTEORDER M\nLAYOUT BIL\nNROWS 6000\nNCOLS 4800\nNBANDS 1\nNBITS 16\n"
    "BANDROWBYTES 9600\nTOTALROWBYTES 9600\nBANDGAPBYTES 0\nNODATA -9999\n"
    "ULXMAP -139.99583333333334\nULYMAP 89.99583333333333\n"
    "XDIM 0.00833333333333333\nYDIM 0.00833333333333333\n")
write("large/srtm1/N49W123.hgt", 3601, 3601, lambda r, c: hills(r, c, -32768))
random.seed(5)
for name, lats, lons in (("gtopo30", (40.01, 89.98), (-139.99, -100.01)),
                         ("srtm1", (49.0001, 49.9999), (-122.9999, -122.0001))):
    with open(f"large/{name}_many.txt", "w") as lonlat, open(f"large/{name}_dec.txt", "w") as dec:
        for _ in range(1000000):
            lat, lon = random.uniform(*lats), random.uniform(*lons)
            lonlat.write(f"{lon:.10f} {lat:.10f}\n")
            dec.write(f"{lat:.10f} N {-lon:.10f} W\n")
PY
hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json large.json \
  -n gdal-gtopo30 "gdallocationinfo -valonly -geoloc large/gtopo30/W140N90.DEM < large/gtopo30_many.txt > /dev/null" \
  -n cli-gtopo30 "'$CLI' --from dec --terrain large/gtopo30 --fields height_m < large/gtopo30_dec.txt > /dev/null" \
  -n gdal-srtm1 "gdallocationinfo -valonly -geoloc large/srtm1/N49W123.hgt < large/srtm1_many.txt > /dev/null" \
  -n cli-srtm1 "'$CLI' --from dec --terrain large/srtm1 --fields height_m < large/srtm1_dec.txt > /dev/null" >&2
python3 - large.json <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cpu = lambda r: 1e6 / (r["user"] + r["system"])
print("full-size tiles, heights per second, 1,000,000 random points a run")
print(f"{'tile':<20} {'vorlane-cli (cpu)':>18} {'gdallocationinfo (cpu)':>23} {'cli/gdal (cpu)':>15} {'(wall)':>7}")
for label, tile in (("GTOPO30 4800 x 6000", "gtopo30"), ("SRTM 3601 x 3601", "srtm1")):
    cli, gdal = runs[f"cli-{tile}"], runs[f"gdal-{tile}"]
    print(f"{label:<20} {cpu(cli):>18,.0f} {cpu(gdal):>23,.0f} {cpu(cli) / cpu(gdal):>15.1f} "
          f"{gdal['mean'] / cli['mean']:>7.1f}")
PY
