#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Safe to run again: it only calls apt-get when something is missing.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
libcli11-dev qt6-base-dev qt6-base-dev-tools libproj-dev proj-bin gdal-bin libgdal-dev python3-gdal
libgeographiclib-dev geographiclib-tools python-matplotlib-data python3-numpy hyperfine xvfb xauth clang libclang-rt-14-dev
valgrind qt6-qpa-plugins openbox xdotool x11-utils libhamlib-utils
ccache time dpkg-dev file rpm lintian appstream desktop-file-utils
libnova-dev python3-ephem gpsbabel gpsd gpsd-clients libsqlite3-dev libdeflate-dev liburing-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  echo "Installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi
