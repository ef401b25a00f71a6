#!/usr/bin/python3
"""The floor vorlane-cli --profile is timed against: the same profile done by
a plain numpy/GDAL program. Samples on the same sphere and great circle as
vorlane (paths/Path.h: radius 6378.16 km, the same vector formula), at the
same step, each SRTM tile read once with GDAL (ReadAsArray of the window its
samples need), heights bilinear in the four posts, everything vectorised;
then the bulge, line of sight, Fresnel radius and clearance. It writes the
heights and clearances as raw doubles, so that writing costs it nothing.

  profile_floor.py tiles FOLDER        makes the tiles of the 19,000 km path
                                       (hard links to one made-up 3601 x 3601
                                       tile, one per cell about the path) and
                                       prints Home and the other end
  profile_floor.py run FOLDER HOME TO [STEP_M]     the floor (to stdout)
  profile_floor.py check FOLDER HOME TO CSV [STEP_M]
                                       compares vorlane-cli's CSV with the floor

HOME and TO are "LAT LON" in decimal degrees, as given to vorlane-cli.
STEP_M 0 or absent: vorlane's default step (the tiles' post spacing, at least
10 m, raised to keep within 100,000 samples).
"""
import math
import os
import sys

import numpy as np

# GDAL would list the folder (hundreds of tiles) at every open.
os.environ.setdefault("GDAL_DISABLE_READDIR_ON_OPEN", "TRUE")
from osgeo import gdal  # noqa: E402

EARTH_RADIUS_KM = 6378.16
EARTH_RADIUS_M = EARTH_RADIUS_KM * 1000.0
MAX_SAMPLES = 100000
MIN_DEFAULT_STEP_M = 10.0
STEP_SLACK = 1e-9
ANTENNA_M = 10.0
FREQUENCY_MHZ = 144.0
EARTH_FACTOR = 4.0 / 3.0
SPEED_OF_LIGHT = 299792458.0

HOME = (-30.3, -70.7)
BEARING_DEG = 75.0
PATH_KM = 19000.0
TILE_SIZE = 3601
CELL_SCAN_KM = 5.0


def destination(lat1, lon1, bearing_deg, distance_km):
    """Path.cpp's GetDestination, on arrays of distances (degrees out)."""
    lat1, lon1 = math.radians(lat1), math.radians(lon1)
    distance_km = np.asarray(distance_km, dtype=np.float64)
    delta = distance_km / EARTH_RADIUS_KM
    theta = bearing_deg * (math.pi / 180.0)
    start = (math.cos(lat1) * math.cos(lon1), math.cos(lat1) * math.sin(lon1), math.sin(lat1))
    north = (-math.sin(lat1) * math.cos(lon1), -math.sin(lat1) * math.sin(lon1), math.cos(lat1))
    east = (-math.sin(lon1), math.cos(lon1), 0.0)
    cd, sd = np.cos(delta), np.sin(delta)
    ct, st = math.cos(theta), math.sin(theta)
    p = [cd * start[i] + sd * (ct * north[i] + st * east[i]) for i in range(3)]
    lat = np.degrees(np.arctan2(p[2], np.hypot(p[0], p[1])))
    lon = np.remainder(np.degrees(np.arctan2(p[1], p[0])) + 180.0, 360.0) - 180.0
    lat = np.where(distance_km == 0.0, math.degrees(lat1), lat)
    lon = np.where(distance_km == 0.0, math.degrees(lon1), lon)
    return lat, lon


def range_and_bearing(home, other):
    """Path.cpp's ComputePath: central angle (km) and initial bearing (degrees)."""
    lat1, lon1 = (math.radians(v) for v in home)
    lat2, lon2 = (math.radians(v) for v in other)
    h = math.sin((lat2 - lat1) / 2) ** 2 + \
        math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    h = min(max(h, 0.0), 1.0)
    angle = 2.0 * math.atan2(math.sqrt(h), math.sqrt(1.0 - h))
    y = math.sin(lon2 - lon1) * math.cos(lat2)
    x = math.cos(lat1) * math.sin(lat2) - math.sin(lat1) * math.cos(lat2) * math.cos(lon2 - lon1)
    bearing = 0.0 if angle == 0.0 else math.atan2(y, x)
    if bearing < 0.0:
        bearing += 2.0 * math.pi
    return angle * EARTH_RADIUS_KM, math.degrees(bearing)


def srtm_name(lat, lon):
    return (f"{'N' if lat >= 0 else 'S'}{abs(lat):02d}"
            f"{'E' if lon >= 0 else 'W'}{abs(lon):03d}.hgt")


def make_tiles(folder):
    rows = np.arange(TILE_SIZE, dtype=np.float64)[:, None] / 3600.0
    cols = np.arange(TILE_SIZE, dtype=np.float64)[None, :] / 3600.0
    hills = 800.0 + 500.0 * np.sin(rows * 9.0) * np.cos(cols * 6.0) + \
        150.0 * np.sin(rows * 41.0 + cols * 23.0)
    first = os.path.join(folder, "tile.bin")
    np.trunc(hills).astype(">i2").tofile(first)
    lat, lon = destination(*HOME, BEARING_DEG, PATH_KM)
    other = (float(lat), float(lon))
    length, bearing = range_and_bearing(HOME, other)
    lats, lons = destination(*HOME, bearing, np.arange(0.0, length + 1e-9, CELL_SCAN_KM))
    cells = set()
    # The cells about each point too: the path may cut a corner between two.
    for a, o in zip(np.floor(lats).astype(int), np.floor(lons).astype(int)):
        for da in (-1, 0, 1):
            for do in (-1, 0, 1):
                cells.add((a + da, o + do))
    cells.add((math.floor(other[0]), math.floor(other[1])))
    names = {(a, (o + 540) % 360 - 180) for a, o in cells if -90 <= a < 90}
    for a, o in sorted(names):
        os.link(first, os.path.join(folder, srtm_name(a, o)))
    os.remove(first)
    print(f"{HOME[0]!r} {HOME[1]!r}")
    print(f"{other[0]!r} {other[1]!r}")
    print(len(names))


def read_position(text):
    lat, lon = (float(v) for v in text.split())
    return lat, lon


def open_tile(folder, name):
    return gdal.OpenEx(os.path.join(folder, name), gdal.OF_RASTER, allowed_drivers=["SRTMHGT"])


def floor_profile(folder, home, other, step_m):
    """Every sample's distance (km), position, height and clearance."""
    gdal.UseExceptions()
    length_km, bearing = range_and_bearing(home, other)
    length_m = length_km * 1000.0
    posts_m = None
    if step_m == 0.0:
        # The post spacing of the tile under Home: every tile is alike here.
        tile = open_tile(folder, srtm_name(math.floor(home[0]), math.floor(home[1])))
        posts_m = math.radians(-tile.GetGeoTransform()[5]) * EARTH_RADIUS_M
        step_m = max(posts_m, MIN_DEFAULT_STEP_M)
        if length_m / step_m > MAX_SAMPLES - 1:
            step_m = length_m / (MAX_SAMPLES - 1)
    steps = int(min(max(math.ceil(length_m / step_m - STEP_SLACK), 1), MAX_SAMPLES))
    if steps < 2:
        step_m = length_m / 2.0
        steps = 2
    distance = np.arange(steps + 1, dtype=np.float64) * step_m / 1000.0
    distance[-1] = length_km
    lat, lon = destination(*home, bearing, distance)
    lat[-1], lon[-1] = other

    # Samples grouped by the tile they fall in; each tile read once.
    cell_lat = np.floor(lat).astype(np.int64)
    cell_lon = np.floor(lon).astype(np.int64)
    keys = cell_lat * 1000 + cell_lon
    order = np.argsort(keys, kind="stable")
    bounds = np.flatnonzero(np.diff(keys[order])) + 1
    height = np.full(lat.shape, np.nan)
    for group in np.split(order, bounds):
        name = srtm_name(int(cell_lat[group[0]]), int(cell_lon[group[0]]))
        try:
            tile = open_tile(folder, name)
        except RuntimeError:
            continue  # no tile: no height
        gt = tile.GetGeoTransform()
        band = tile.GetRasterBand(1)
        # Post centres: GDAL's origin is the corner of the first post's area.
        x = (lon[group] - (gt[0] + gt[1] / 2)) / gt[1]
        y = (lat[group] - (gt[3] + gt[5] / 2)) / gt[5]
        col = np.floor(x).astype(np.int64)
        row = np.floor(y).astype(np.int64)
        c0, r0 = int(col.min()), int(row.min())
        c1 = min(int(col.max()) + 2, tile.RasterXSize)
        r1 = min(int(row.max()) + 2, tile.RasterYSize)
        posts = band.ReadAsArray(c0, r0, c1 - c0, r1 - r0)
        fx, fy = x - col, y - row
        r, c = row - r0, col - c0
        # A sample on the last row or column leans on no post past it.
        r2 = np.minimum(r + 1, posts.shape[0] - 1)
        c2 = np.minimum(c + 1, posts.shape[1] - 1)
        height[group] = ((posts[r, c] * (1 - fx) + posts[r, c2] * fx) * (1 - fy) +
                         (posts[r2, c] * (1 - fx) + posts[r2, c2] * fx) * fy)

    ground = np.nan_to_num(height, nan=0.0)
    d1 = distance * 1000.0
    d2 = np.maximum(length_m - d1, 0.0)
    bulge = d1 * d2 / (2.0 * EARTH_FACTOR * EARTH_RADIUS_M)
    home_top, other_top = ground[0] + ANTENNA_M, ground[-1] + ANTENNA_M
    sight = home_top + (other_top - home_top) * (d1 / length_m)
    wavelength = SPEED_OF_LIGHT / (FREQUENCY_MHZ * 1e6)
    fresnel = np.sqrt(wavelength * d1 * d2 / length_m)
    clearance = sight - (ground + bulge)
    return {"distance": distance, "lat": lat, "lon": lon, "height": height,
            "bulge": bulge, "sight": sight, "fresnel": fresnel, "clearance": clearance,
            "step": step_m}


def check(floor, csv_path):
    """vorlane-cli's CSV against the floor: same samples, heights equal
    within rounding. Prints what differs; false when anything does."""
    cli = np.genfromtxt(csv_path, delimiter=",", names=True, dtype=None, encoding="ascii")
    ok = True
    if len(cli) != len(floor["distance"]):
        print(f"profile_floor: {len(cli)} samples from vorlane-cli, {len(floor['distance'])} here")
        return False

    def compare(what, ours, theirs, tolerance):
        nonlocal ok
        bad = np.flatnonzero(~(np.abs(ours - theirs) <= tolerance))
        if bad.size:
            ok = False
            i = bad[0]
            print(f"profile_floor: {what} differs at {bad.size} samples, first #{i}: "
                  f"vorlane-cli {theirs[i]!r}, floor {ours[i]!r}")

    # The CSV rounds km to 3 decimals, degrees to 6, metres to 2.
    compare("distance_km", floor["distance"], cli["distance_km"], 0.0005 + 1e-9)
    compare("latitude", floor["lat"], cli["latitude"], 0.5e-6 + 1e-9)
    compare("longitude", floor["lon"], cli["longitude"], 0.5e-6 + 1e-9)
    # Whole metres, halves up; a height a hair from a half may round either way.
    height = floor["height"]
    whole = np.floor(height + 0.5)
    near_half = np.abs(height - np.floor(height) - 0.5) < 1e-6
    theirs = np.asarray(cli["terrain_m"], dtype=np.float64)
    compare("terrain_m", np.where(near_half, theirs, whole), theirs, 0.0)
    # The interpolated height itself, from the three figures it makes.
    ground = cli["sight_m"] - cli["bulge_m"] - cli["clearance_m"]
    compare("height before rounding", height, ground, 0.015 + 1e-9)
    for name in ("bulge", "sight", "fresnel", "clearance"):
        compare(f"{name}_m", floor[name], cli[f"{name}_m"], 0.005 + 1e-6)
    if ok:
        print(f"profile_floor: {len(cli):,} samples agree with vorlane-cli (step "
              f"{floor['step']:.3f} m; heights {np.nanmin(height):.1f} to {np.nanmax(height):.1f} m)")
    return ok


def main(argv):
    if len(argv) == 3 and argv[1] == "tiles":
        make_tiles(argv[2])
        return 0
    if len(argv) in (5, 6) and argv[1] == "run":
        floor = floor_profile(argv[2], read_position(argv[3]), read_position(argv[4]),
                              float(argv[5]) if len(argv) == 6 else 0.0)
        np.stack([floor["height"], floor["clearance"]]).tofile(sys.stdout.buffer)
        return 0
    if len(argv) in (6, 7) and argv[1] == "check":
        floor = floor_profile(argv[2], read_position(argv[3]), read_position(argv[4]),
                              float(argv[6]) if len(argv) == 7 else 0.0)
        return 0 if check(floor, argv[5]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
