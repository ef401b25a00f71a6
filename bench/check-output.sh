#!/bin/sh
# md5 of vorlane-cli's output on the mixed input of make-mixed-input.py for
# several option sets: run it with the tool of two builds and compare.
# Usage: bench/check-output.sh PATH/TO/vorlane-cli [SOURCE_DIR]
set -u
cli=$(realpath "$1")
src=$(cd "${2:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$src/bench/make-mixed-input.py" 22 4000 > "$work/input.txt"
all=$("$cli" --help | sed -n 's/.*known fields: //p' | head -1)
[ -n "$all" ] || all=input,valid,error,latitude,longitude,decimal,dms,maidenhead,ngr,easting,northing,datum,height_m,height,height_source,range_km,range,bearing_deg,back_bearing_deg,utm,mgrs,irish_grid,itm_easting,itm_northing,range_ellipsoid_km,bearing_ellipsoid_deg,back_bearing_ellipsoid_deg
# The OSTN15 grid is found in the folder the tool runs in.
cd "$src/data" || exit 2
run() {
  name=$1
  shift
  sum=$("$cli" "$@" < "$work/input.txt" 2>&1 | md5sum | cut -d' ' -f1)
  printf '%-16s %s\n' "$name" "$sum"
}
run default
run json --json
run home-all --home IO91WM --fields "$all"
run home-all-json --home IO91WM --fields "$all" --json
run imperial --imperial --home IO91WM
run sites --sites "$src/data/sites.dat"
run sites-json --sites "$src/data/sites.dat" --json --home IO91WM --terrain "$src/data"
run ostn15 --datum ostn15 --fields input,ngr,easting,northing,datum,latitude,longitude
run terrain --terrain "$src/data" --home 49N124W --imperial
run terrain-json --terrain "$src/data" --json --fields "$all" --home IO91WM --imperial
run no-terrain --terrain "$work" --home IO91WM --fields "$all"
run digits --ngr-digits 10 --locator-length 12 --places 3 --fields "$all" --home JO01
# Fields asked for alone, whose texts the conversion may leave unbuilt.
run en --fields easting,northing
run en-json --fields input,easting,northing --json
run ostn15-en --datum ostn15 --fields easting,northing
run texts-alone --fields decimal,dms,maidenhead --home IO91WM
run ngr-range --fields ngr,range,height --home JO01 --imperial
