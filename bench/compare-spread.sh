#!/bin/sh
# Heights of 1,000,000 random points (seeded) from vorlane-cli as a whole
# process: spread over 1000 SRTM3 tiles (hard links to one tile of made-up
# hills under each cell's name), against as many points over one such tile.
# Prints CPU and wall time and peak RSS of each, and the ratio of CPU times;
# both outputs are kept apart so that two builds can be compared (md5).
#
# Usage: bench/compare-spread.sh [BUILD_DIR]   (default build-bench, Release)
# Env:   POINTS (1000000), TILES (1000)
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${1:-build-bench}"
POINTS="${POINTS:-1000000}"
TILES="${TILES:-1000}"

[ -x /usr/bin/time ] || { echo "compare-spread: /usr/bin/time is missing (tools/setup.sh)" >&2; exit 2; }
if [ ! -x "$BUILD/src/cli/vorlane-cli" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLANE_BUILD_GUI=OFF \
    -DVORLANE_BUILD_TESTS=OFF -DVORLANE_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" -j2 --target vorlane-cli >/dev/null
CLI="$(cd "$BUILD" && pwd)/src/cli/vorlane-cli"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/one" "$WORK/many"
/usr/bin/python3 - "$WORK" "$POINTS" "$TILES" <<'PY'
import os, random, sys
import numpy as np
work, count, tiles = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
posts = np.arange(1201)
hills = (900 + 500 * np.sin(posts[:, None] / 40.0) * np.cos(posts[None, :] / 30.0)).astype(">i2")
first = f"{work}/many/N10E000.hgt"
hills.tofile(first)
os.link(first, f"{work}/one/N10E000.hgt")
for i in range(1, tiles):
    os.link(first, f"{work}/many/N{10 + i // 40:02d}E{i % 40:03d}.hgt")
rng = random.Random(7)
with open(f"{work}/many.txt", "w") as many, open(f"{work}/one.txt", "w") as one:
    for _ in range(count):
        t = rng.randrange(tiles)
        many.write(f"{10 + t // 40 + rng.random():.6f} N {t % 40 + rng.random():.6f} E\n")
        one.write(f"{10 + rng.random():.6f} N {rng.random():.6f} E\n")
PY

for set in one many; do
  /usr/bin/time -f "%U %S %e %M" -o "$WORK/$set.time" \
    "$CLI" --terrain "$WORK/$set" --from dec --fields height_m,height_source < "$WORK/$set.txt" > "$WORK/$set.out"
  echo "$set: $(md5sum < "$WORK/$set.out" | cut -d' ' -f1)"
done
/usr/bin/python3 - "$WORK" "$TILES" <<'PY'
import sys
work, tiles = sys.argv[1], sys.argv[2]
cpu = {}
for name, label in (("one", "1 tile"), ("many", f"{tiles} tiles")):
    user, system, wall, peak = open(f"{work}/{name}.time").read().split()
    cpu[name] = float(user) + float(system)
    print(f"{label:<12} cpu {cpu[name]:7.2f} s   wall {float(wall):7.2f} s   peak RSS {int(peak) / 1024:6.1f} MiB")
print(f"many / one (cpu): {cpu['many'] / cpu['one']:.2f}x   (target <= 10)")
PY
