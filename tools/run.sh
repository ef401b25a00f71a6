#!/bin/sh
# Builds Vorlane and starts it on the sample data in data/.
set -eu
cd "$(dirname "$0")/.."

./tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_BUILD_GUI=ON
cmake --build build -j "$(nproc)" --target vorlane vorlane-cli

cd data
if [ -x ../build/src/app/vorlane ]; then
  exec ../build/src/app/vorlane "$@"
fi
# Without the window, the command-line tool converts the sample sites.
if [ "$#" -eq 0 ]; then
  set -- --sites sites.dat
fi
exec ../build/src/cli/vorlane-cli "$@"
