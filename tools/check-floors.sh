#!/bin/sh
# Fails when a file of src/ includes a folder above its own floor, or when
# the two front ends include each other. Floors, lowest first:
#   0 dynload locator net   1 terrain datum grids rotator gps sky   2 sites paths logbook links
#   3 convert map
#   4 app cli
# Folders of one floor may include each other, but app and cli never do.
set -eu
cd "$(dirname "$0")/../src"

floor() {
  case "$1" in
    dynload|locator|net) echo 0 ;;
    terrain|datum|grids|rotator|gps|sky) echo 1 ;;
    sites|paths|logbook|links) echo 2 ;;
    convert|map) echo 3 ;;
    app|cli) echo 4 ;;
    *) echo unknown ;;
  esac
}

bad="$(
  for dir in */; do
    dir="${dir%/}"
    own="$(floor "$dir")"
    if [ "$own" = unknown ]; then
      echo "src/$dir: a folder with no floor in tools/check-floors.sh"
      continue
    fi
    # Every quoted include that names a folder: #include "folder/File.h".
    grep -Ho '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "$dir"/*.h "$dir"/*.cpp 2>/dev/null |
      sed 's/:.*"/ /; s#/$##' |
      while read -r file target; do
        theirs="$(floor "$target")"
        if [ "$theirs" = unknown ] || [ "$theirs" -gt "$own" ]; then
          echo "src/$file includes $target/, above its floor"
        elif [ "$own" = 4 ] && [ "$theirs" = 4 ] && [ "$target" != "$dir" ]; then
          echo "src/$file includes $target/, the other front end"
        fi
      done
  done
)"
if [ -n "$bad" ]; then
  echo "$bad"
  exit 1
fi
echo "every include points down or within its floor"
