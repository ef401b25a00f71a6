#!/bin/sh
# Times vorlane-cli against its peers on the same 1,000,000 random points over
# Great Britain (seeded), each as a whole process with output to /dev/null:
#   vorlane-cli --from dec --fields easting,northing   (WGS84 to National Grid)
#   cs2cs with the same Helmert parameters and projection constants
#   GeoConvert converting the same points to UTM
#   vorlane-cli with every field
#   io_floor: reads two numbers per line and writes two (the I/O floor)
#   cs2cs EPSG:4258 EPSG:27700 with PROJ_DATA holding proj.db and the OSTN15
#     grid only (so it takes OSTN15), and vorlane-cli --datum ostn15 once the
#     program has that option (with the grid's nodes remembered, and with no
#     cache folder); these run OSTN_RUNS times (default 1, after one warm-up
#     run), as cs2cs spends a grid block's decompression on nearly every
#     scattered point (some 12 minutes of CPU for a million); OSTN_CS2CS_POINTS
#     lets cs2cs take only the first that many points (its rate is per point).
# and prints points per second for each and the ratios.
#
# Usage: bench/compare-peers.sh [BUILD_DIR]   (default build-bench, Release)
# Env:   POINTS (1000000), SEED (6), RUNS (3), OSTN_RUNS (1; 0 leaves those rows out),
#        OSTN_CS2CS_POINTS (POINTS), TURNS (7; rounds of the in-turn timing, 0 leaves it out)
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${1:-build-bench}"
POINTS="${POINTS:-1000000}"
SEED="${SEED:-6}"
RUNS="${RUNS:-3}"
OSTN_RUNS="${OSTN_RUNS:-1}"
OSTN_CS2CS_POINTS="${OSTN_CS2CS_POINTS:-$POINTS}"
GRID="$ROOT/data/uk_os_OSTN15_NTv2_OSGBtoETRS.tif"

for tool in cs2cs GeoConvert hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "compare-peers: $tool is missing (tools/setup.sh)" >&2; exit 2; }
done

if [ ! -x "$BUILD/src/cli/vorlane-cli" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_BUILD_GUI=OFF \
    -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target vorlane-cli
fi
CLI="$ROOT/$BUILD/src/cli/vorlane-cli"
FLOOR="$ROOT/$BUILD/io_floor"
"${CXX:-c++}" -O2 -std=c++20 bench/io_floor.cpp -o "$FLOOR"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# One set of points, written in the form each tool reads: the window's decimal
# form for vorlane-cli, longitude first for cs2cs, latitude first for the rest.
python3 - "$WORK" "$POINTS" "$SEED" <<'PY'
import random, sys
work, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(seed)
with open(f"{work}/dec.txt", "w") as dec, open(f"{work}/lonlat.txt", "w") as lonlat, \
     open(f"{work}/latlon.txt", "w") as latlon:
    for _ in range(count):
        lat = rng.uniform(49.9, 58.7)
        lon = rng.uniform(-8.2, 1.8)
        dec.write(f"{lat:.6f} N {abs(lon):.6f} {'W' if lon < 0 else 'E'}\n")
        lonlat.write(f"{lon:.6f} {lat:.6f}\n")
        latlon.write(f"{lat:.6f} {lon:.6f}\n")
PY

# No terrain tiles in the working folder: every height is "No Data".
cd "$WORK"
NGR_PROJ="+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 \
+ellps=airy +towgs84=446.448,-125.157,542.06,0.1502,0.247,0.8421,-20.4894 +units=m +no_defs"

hyperfine --runs "$RUNS" --warmup 1 --style basic --export-json times.json \
  -n vorlane-en "$CLI --from dec --fields easting,northing < dec.txt > /dev/null" \
  -n cs2cs "cs2cs -f %.0f +proj=longlat +datum=WGS84 +to $NGR_PROJ < lonlat.txt > /dev/null" \
  -n GeoConvert "GeoConvert -u < latlon.txt > /dev/null" \
  -n vorlane-all "$CLI --from dec < dec.txt > /dev/null" \
  -n io-floor "$FLOOR < latlon.txt > /dev/null" >&2

# PROJ_DATA with nothing but PROJ's database and the grid, so that cs2cs finds
# this very file and no other.
OSTN_ROWS=""
if [ "$OSTN_RUNS" -gt 0 ]; then
  PROJ_DB=""
  for dir in $(projinfo --searchpaths 2>/dev/null); do
    if [ -f "$dir/proj.db" ]; then PROJ_DB="$dir/proj.db"; break; fi
  done
  [ -n "$PROJ_DB" ] || { echo "compare-peers: PROJ's proj.db not found (projinfo --searchpaths)" >&2; exit 2; }
  mkdir -p proj-data
  ln -s "$PROJ_DB" proj-data/proj.db
  ln -s "$GRID" proj-data/
  head -n "$OSTN_CS2CS_POINTS" latlon.txt > latlon-ostn15.txt
  set -- -n cs2cs-ostn15 "PROJ_DATA=$WORK/proj-data cs2cs -f %.0f EPSG:4258 EPSG:27700 < latlon-ostn15.txt > /dev/null"
  OSTN_ROWS="cs2cs-ostn15"
  if "$CLI" --help 2>/dev/null | grep -q -- "--datum"; then
    cp "$GRID" .
    # With the grid's decoded nodes remembered in a cache folder of its own
    # (the warm-up run fills it), and with no cache folder at all, so that
    # every run decodes the grid file.
    mkdir -p cache-home
    set -- "$@" -n vorlane-ostn15 \
      "XDG_CACHE_HOME=$WORK/cache-home $CLI --from dec --datum ostn15 --fields easting,northing < dec.txt > /dev/null" \
      -n vorlane-ostn15-nocache \
      "XDG_CACHE_HOME=$WORK/no-such-folder/x $CLI --from dec --datum ostn15 --fields easting,northing < dec.txt > /dev/null"
    # The Helmert default again, in the same runs, as the machine's speed drifts.
    set -- "$@" -n vorlane-en-beside "$CLI --from dec --fields easting,northing < dec.txt > /dev/null"
    OSTN_ROWS="$OSTN_ROWS vorlane-ostn15 vorlane-ostn15-nocache vorlane-en-beside"
  fi
  hyperfine --runs "$OSTN_RUNS" --warmup 1 --style basic --export-json times-ostn15.json "$@" >&2
fi

# This machine's speed can drift by a third within a minute, and hyperfine
# runs each command's runs back to back, so the ratios the targets name are
# also taken here with the commands in turn, round after round (CPU time of
# each, min and median).
TURNS="${TURNS:-7}"
if [ "$TURNS" -gt 0 ]; then
  set -- "io-floor=$FLOOR < latlon.txt" "vorlane-en=$CLI --from dec --fields easting,northing < dec.txt" \
    "vorlane-all=$CLI --from dec < dec.txt"
  [ -n "$OSTN_ROWS" ] && set -- "$@" \
    "vorlane-ostn15=XDG_CACHE_HOME=$WORK/cache-home $CLI --from dec --datum ostn15 --fields easting,northing < dec.txt"
  python3 - "$TURNS" "$@" <<'PY'
import resource, statistics, subprocess, sys
turns, commands = int(sys.argv[1]), [a.split("=", 1) for a in sys.argv[2:]]
cpu = {name: [] for name, _ in commands}
for _ in range(turns):
    for name, command in commands:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(command + " > /dev/null", shell=True, check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[name].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print(f"In turn, {turns} rounds, CPU seconds (min / median):")
for name, times in cpu.items():
    print(f"  {name:<16} {min(times):.3f} / {statistics.median(times):.3f}")
def ratio(label, a, b, target):
    print(f"  {label:<40} {min(cpu[a]) / min(cpu[b]):5.2f} / {statistics.median(cpu[a]) / statistics.median(cpu[b]):5.2f}   (target {target})")
ratio("vorlane-en / io-floor (times slower)", "vorlane-en", "io-floor", "<= 2.5")
ratio("vorlane-all / io-floor (times slower)", "vorlane-all", "io-floor", "<= 5")
if "vorlane-ostn15" in cpu:
    ratio("vorlane-ostn15 speed / vorlane-en's", "vorlane-en", "vorlane-ostn15", ">= 0.8")
PY
  echo
fi

python3 - times.json "$POINTS" "$OSTN_ROWS" "$OSTN_CS2CS_POINTS" <<'PY'
import json, os, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
if sys.argv[3] and os.path.exists("times-ostn15.json"):
    results.update({r["command"]: r for r in json.load(open("times-ostn15.json"))["results"]})
points = int(sys.argv[2])
count = {name: points for name in results}
if "cs2cs-ostn15" in count:
    count["cs2cs-ostn15"] = min(points, int(sys.argv[4]))
    print(f"cs2cs-ostn15 took the first {count['cs2cs-ostn15']:,} of {points:,} points")
wall = {name: count[name] / r["mean"] for name, r in results.items()}
cpu = {name: count[name] / (r["user"] + r["system"]) for name, r in results.items()}
print(f"{'':<12} {'points/s (wall)':>16} {'points/s (cpu)':>16}")
for name in results:
    print(f"{name:<12} {wall[name]:>16,.0f} {cpu[name]:>16,.0f}")
print()
def ratio(label, a, b, target):
    print(f"{label:<42} wall {wall[a] / wall[b]:6.2f}   cpu {cpu[a] / cpu[b]:6.2f}   (target {target})")
ratio("vorlane-en / cs2cs", "vorlane-en", "cs2cs", ">= 5")
ratio("vorlane-all / cs2cs", "vorlane-all", "cs2cs", ">= 2")
ratio("io-floor / vorlane-en (times slower)", "io-floor", "vorlane-en", "<= 10")
ratio("io-floor / vorlane-all (times slower)", "io-floor", "vorlane-all", "<= 10")
ratio("vorlane-en / GeoConvert", "vorlane-en", "GeoConvert", "none")
if "vorlane-ostn15" in results:
    ratio("vorlane-ostn15 / cs2cs-ostn15", "vorlane-ostn15", "cs2cs-ostn15", ">= 3")
    ratio("vorlane-ostn15 / vorlane-en-beside", "vorlane-ostn15", "vorlane-en-beside", ">= 0.8")
    ratio("vorlane-ostn15-nocache / vorlane-en-beside", "vorlane-ostn15-nocache", "vorlane-en-beside", "none")
PY
