#!/usr/bin/python3
"""Builds the demo terrain tile data/W140N90.HDR + data/W140N90.DEM.

Source: topobathy.npz from Debian's python-matplotlib-data, real heights and
depths in metres around Vancouver Island and Puget Sound, 48-50 N, 126-122 W
(longitudes stored as 234-238 east). The columns are a regular 2 arc-minute
grid of cell centres, but the 91 rows are evenly spaced in Mercator y, not in
latitude, while the tile layout needs a constant row spacing. Each column is
therefore interpolated linearly in latitude onto 91 evenly spaced rows between
the first and last source latitude, then rounded to whole metres. Points below
sea level become NODATA (-9999), as in the GTOPO30 tiles.

Usage: /usr/bin/python3 tools/make_demo_tile.py [source.npz] [output-dir]
"""
import os
import sys

import numpy as np

SOURCE = "/usr/share/matplotlib/mpl-data/sample_data/topobathy.npz"
TILE = "W140N90"
NODATA = -9999
ARC_MINUTES_PER_DEGREE = 60.0


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    outdir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data")

    with np.load(source) as npz:
        topo = npz["topo"].astype(np.float64)          # [row south->north][col]
        lats = npz["latitude"].astype(np.float64)      # ascending, uneven
        lons = npz["longitude"].astype(np.float64)     # ascending, 234..238
    nrows, ncols = topo.shape

    # Column centres sit at odd multiples of 1 arc-minute east of 234 E.
    xdim = 2.0 / ARC_MINUTES_PER_DEGREE
    ulx = round((lons[0] - 360.0) * ARC_MINUTES_PER_DEGREE) / ARC_MINUTES_PER_DEGREE
    assert np.allclose(ulx + xdim * np.arange(ncols), lons - 360.0, atol=1e-4)

    south, north = float(lats[0]), float(lats[-1])
    ydim = (north - south) / (nrows - 1)
    even = north - ydim * np.arange(nrows)            # row 0 is the northernmost

    grid = np.empty((nrows, ncols))
    for c in range(ncols):
        grid[:, c] = np.interp(even, lats, topo[:, c])
    heights = np.floor(grid + 0.5).astype(np.int32)
    heights[heights < 0] = NODATA

    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, TILE + ".DEM"), "wb") as dem:
        dem.write(heights.astype(">i2").tobytes())
    row_bytes = 2 * ncols
    header = [
        ("BYTEORDER", "M"),
        ("LAYOUT", "BIL"),
        ("NROWS", nrows),
        ("NCOLS", ncols),
        ("NBANDS", 1),
        ("NBITS", 16),
        ("BANDROWBYTES", row_bytes),
        ("TOTALROWBYTES", row_bytes),
        ("BANDGAPBYTES", 0),
        ("NODATA", NODATA),
        ("ULXMAP", repr(ulx)),
        ("ULYMAP", repr(north)),
        ("XDIM", repr(xdim)),
        ("YDIM", repr(ydim)),
    ]
    with open(os.path.join(outdir, TILE + ".HDR"), "w", newline="\n") as hdr:
        for key, value in header:
            hdr.write("%-14s%s\n" % (key, value))


if __name__ == "__main__":
    main()
