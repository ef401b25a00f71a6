#!/bin/sh
# Checks the packages tools/package.sh built, as a user would get them: the
# .deb unpacked with dpkg-deb -x and the same build installed with
# cmake --install --prefix, each into a scratch folder, and the programs run
# from there in an unrelated folder (a conversion, OSTN15, a height from the
# shipped sample tiles, a map drawn, the window offscreen); then the desktop entry, the
# AppStream entry, lintian on the .deb and the .rpm's contents. Fails on the
# first fault, saying which.
set -eu
cd "$(dirname "$0")/.."

BUILD="${PACKAGE_BUILD:-build-package}"
deb="$(ls "$BUILD"/packages/*.deb)"
rpm="$(ls "$BUILD"/packages/*.rpm)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/vorlane-package.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
trap 'exit 1' INT TERM

fail() { echo "check-package: $*" >&2; exit 1; }

# expect NAME ACTUAL WANTED
expect() {
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
  echo "ok: $1"
}

# One version everywhere: CMake's, the packages', NEWS's, the changelog's, the man page's.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $BUILD"
expect "deb version" "$(dpkg-deb -f "$deb" Version)" "$version"
expect "rpm version" "$(rpm -qp --qf '%{VERSION}' "$rpm" 2>/dev/null)" "$version"
expect "NEWS version" "$(sed -n 's/^\([0-9][0-9.]*\) (.*$/\1/p' NEWS | head -n 1)" "$version"
expect "changelog version" "$(dpkg-parsechangelog -l packaging/changelog -S Version)" "$version"
expect "changelog maintainer" "$(dpkg-parsechangelog -l packaging/changelog -S Maintainer)" \
  "$(dpkg-deb -f "$deb" Maintainer)"
for page in docs/vorlane.1 docs/vorlane-cli.1; do
  expect "$page version" "$(sed -n 's/^\.TH .*"Vorlane \([^"]*\)".*$/\1/p' "$page")" "$version"
done

# check_tree ROOT: the programs under ROOT/usr, run from an empty folder.
check_tree() {
  root="$1"
  bin="$root/usr/bin"
  share="$root/usr/share"
  work="$(mktemp -d "$SCRATCH/work.XXXXXX")"
  for f in bin/vorlane bin/vorlane-cli libexec/vorlane/vorlane-cli-map \
           share/applications/vorlane.desktop share/icons/hicolor/scalable/apps/vorlane.svg \
           share/metainfo/org.vorlane.Vorlane.metainfo.xml share/vorlane/vorlane.hlp \
           share/vorlane/uk_os_OSTN15_NTv2_OSGBtoETRS.tif share/vorlane/uk_os_README.txt \
           share/doc/vorlane/copyright share/doc/vorlane/NEWS \
           share/vorlane/examples/README share/vorlane/examples/sites.dat \
           share/vorlane/examples/W140N90.HDR share/vorlane/examples/W140N90.DEM \
           share/vorlane/examples/N36W085.hgt.zip share/vorlane/examples/jacksboro_west.tif \
           share/vorlane/examples/jacksboro_east.tif; do
    [ -s "$root/usr/$f" ] || fail "$root: missing usr/$f"
  done
  for page in vorlane vorlane-cli; do
    ls "$share/man/man1/$page.1"* >/dev/null 2>&1 || fail "$root: missing the man page of $page"
  done
  if ldd "$bin/vorlane" "$bin/vorlane-cli" "$root/usr/libexec/vorlane/vorlane-cli-map" | grep "not found"; then
    fail "$root: a library is missing"
  fi

  expect "vorlane-cli --version" "$(cd "$work" && "$bin/vorlane-cli" --version)" "vorlane-cli $version"
  expect "vorlane --version" "$(cd "$work" && "$bin/vorlane" --version)" "vorlane $version"
  expect "conversion" "$(cd "$work" && "$bin/vorlane-cli" --fields input,valid,maidenhead '51.5 N 1.25 W')" \
    "$(printf '51.5 N 1.25 W\ttrue\tIO91JM00')"
  # Only the shipped grid gives this reference: without it there is no OSTN15.
  expect "OSTN15" "$(cd "$work" && "$bin/vorlane-cli" --datum ostn15 --ngr-digits 10 --fields ngr,datum '51.5 N 1.25 W' 2>&1)" \
    "$(printf '%s\tostn15' "$OSTN15_NGR")"
  expect "sample heights" \
    "$(cd "$work" && printf '36.6225 -84.29\n49.5 -123.5\n' |
       "$bin/vorlane-cli" --terrain "$share/vorlane/examples" --fields height_m,height_source 2>&1)" \
    "$(printf '565\tN36W085.hgt.zip\n508\tGTOPO30 W140N90')"
  # Drawn by the map program vorlane-cli runs, with the shipped outlines.
  (cd "$work" && "$bin/vorlane-cli" --map "$work/map.png" --map-size 320x240 IO91WM) ||
    fail "$root: vorlane-cli --map failed"
  expect "map is a PNG" "$(od -An -c -j1 -N3 "$work/map.png" | tr -d ' ')" "PNG"

  # The window starts and keeps running until stopped: timeout's 124.
  status=0
  (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 5 "$bin/vorlane" >"$work/window.log" 2>&1) || status=$?
  [ "$status" -eq 124 ] || { cat "$work/window.log" >&2; fail "$root: the window ended with $status"; }
  echo "ok: window ran offscreen until stopped"
}

# 51.5 N 1.25 W through OSTN15; the Helmert transformation gives SU5215778162.
OSTN15_NGR="SU5215678162"

echo "== the .deb, unpacked"
dpkg-deb -x "$deb" "$SCRATCH/deb"
check_tree "$SCRATCH/deb"
# Dependencies were found from the libraries, so the toolkit and PROJ are there.
depends="$(dpkg-deb -f "$deb" Depends)"
# GDAL, PROJ and libtiff are opened on first use and named by the build.
for library in libqt6widgets6 libproj libgdal libtiff libc6; do
  case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
echo "ok: Depends names the libraries"

echo "== cmake --install --prefix"
cmake --install "$BUILD" --prefix "$SCRATCH/prefix/usr" >/dev/null
check_tree "$SCRATCH/prefix"

echo "== the .rpm"
rpm -qpl "$rpm" 2>/dev/null >"$SCRATCH/rpm-files"
for f in /usr/bin/vorlane /usr/bin/vorlane-cli /usr/libexec/vorlane/vorlane-cli-map /usr/share/doc/vorlane/copyright \
         /usr/share/vorlane/uk_os_OSTN15_NTv2_OSGBtoETRS.tif /usr/share/vorlane/examples/sites.dat \
         /usr/share/metainfo/org.vorlane.Vorlane.metainfo.xml; do
  grep -qx "$f" "$SCRATCH/rpm-files" || fail "the .rpm lacks $f"
done
if grep -qx '/usr/share/applications\|/usr/share/man\|/usr/share/icons' "$SCRATCH/rpm-files"; then
  fail "the .rpm claims a shared system folder"
fi
for library in libQt6Widgets libgdal.so libproj.so libtiff.so; do
  rpm -qpR "$rpm" 2>/dev/null | grep -q "$library" || fail "the .rpm does not require $library"
done
rpm -qp --qf '%{DESCRIPTION}' "$rpm" 2>/dev/null | grep -q '^Vorlane converts' ||
  fail "the .rpm lacks its description"
echo "ok: the .rpm's files and requirements"

echo "== validators"
desktop-file-validate "$SCRATCH/deb/usr/share/applications/vorlane.desktop"
appstreamcli validate --no-net "$SCRATCH/deb/usr/share/metainfo/org.vorlane.Vorlane.metainfo.xml"
echo "== lintian"
# Warnings are shown; any error fails.
lintian --fail-on error --info "$deb"
echo "check-package: all checks passed"
