#!/usr/bin/env python3
"""Writes a large mixed input for vorlane-cli to standard output: locators of
every length, grid references, decimal and DMS forms, pasted forms, UTM, MGRS,
Irish Grid, junk and empty lines. Deterministic (fixed seed), so the output of
two builds can be compared byte for byte: see bench/check-output.sh."""
import random
import sys

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 22)
count = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
A = "ABCDEFGHIJKLMNOPQR"
X = "ABCDEFGHIJKLMNOPQRSTUVWX"


def locator(pairs):
    text = ""
    for i in range(pairs):
        if i % 2 == 0:
            text += (A if i == 0 else X)[rng.randrange(18 if i == 0 else 24)] * 0 + \
                ((A[rng.randrange(18)] + A[rng.randrange(18)]) if i == 0 else
                 (X[rng.randrange(24)] + X[rng.randrange(24)]).lower())
        else:
            text += str(rng.randrange(10)) + str(rng.randrange(10))
    return text if rng.random() < 0.8 else text.lower()


def ngr():
    squares = ["SV", "SW", "SX", "SY", "SZ", "TV", "SR", "SS", "ST", "SU", "TQ", "TR", "SM",
               "SN", "SO", "SP", "TL", "TM", "SH", "SJ", "SK", "TF", "TG", "SC", "SD", "SE",
               "TA", "NW", "NX", "NY", "NZ", "NR", "NS", "NT", "NU", "NL", "NM", "NN", "NO",
               "NF", "NG", "NH", "NJ", "NK", "NA", "NB", "NC", "ND", "HW", "HX", "HY", "HZ",
               "HT", "HU", "HP", "OV"]
    digits = rng.choice([0, 2, 4, 6, 8, 10])
    half = digits // 2
    e = "".join(str(rng.randrange(10)) for _ in range(half))
    n = "".join(str(rng.randrange(10)) for _ in range(half))
    sep = rng.choice(["", " ", ""])
    return rng.choice(squares) + sep + e + sep + n


def decimal():
    lat = rng.uniform(-91, 91)
    lon = rng.uniform(-181, 181)
    if rng.random() < 0.5:
        lat = rng.uniform(49.5, 59)
        lon = rng.uniform(-8, 2)
    places = rng.randrange(0, 8)
    form = rng.randrange(4)
    if form == 0:
        return f"{abs(lat):.{places}f} {'N' if lat >= 0 else 'S'} {abs(lon):.{places}f} {'E' if lon >= 0 else 'W'}"
    if form == 1:
        return f"{lat:.{places}f}, {lon:.{places}f}"
    if form == 2:
        return f"{lat:.{places}f} {lon:.{places}f}"
    return f"{abs(lat):.{places}f}°{'N' if lat >= 0 else 'S'} {abs(lon):.{places}f}°{'E' if lon >= 0 else 'W'}"


def dms():
    lat = rng.uniform(-90, 90)
    lon = rng.uniform(-180, 180)
    if rng.random() < 0.5:
        lat = rng.uniform(49.5, 59)
        lon = rng.uniform(-8, 2)

    def split(v):
        v = abs(v)
        d = int(v)
        m = int((v - d) * 60)
        s = ((v - d) * 60 - m) * 60
        return d, m, s
    d1, m1, s1 = split(lat)
    d2, m2, s2 = split(lon)
    h1 = "N" if lat >= 0 else "S"
    h2 = "E" if lon >= 0 else "W"
    form = rng.randrange(3)
    if form == 0:
        return f"{d1} {m1} {s1:.1f} {h1} {d2} {m2} {s2:.1f} {h2}"
    if form == 1:
        return f"{d1}°{m1}'{s1:.2f}\"{h1} {d2}°{m2}'{s2:.2f}\"{h2}"
    return f"{h1}{d1} {m1}.{rng.randrange(1000):03d} {h2}{d2:03d} {m2}.{rng.randrange(1000):03d}"


def utm():
    zone = rng.randrange(0, 62)
    hemi = rng.choice("NS")
    return f"{zone}{hemi} {rng.randrange(100000, 900000)} {rng.randrange(0, 10000000)}"


def mgrs():
    zone = rng.randrange(1, 61)
    band = rng.choice("CDEFGHJKLMNPQRSTUVWX")
    sq = rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZ") + rng.choice("ABCDEFGHJKLMNPQRSTUV")
    digits = rng.choice([0, 1, 2, 3, 4, 5])
    e = "".join(str(rng.randrange(10)) for _ in range(digits))
    n = "".join(str(rng.randrange(10)) for _ in range(digits))
    return f"{zone}{band}{rng.choice(['', ' '])}{sq}{e}{n}"


def irish():
    letter = rng.choice("ABCDFGHJLMNOQRSTVWX")
    half = rng.choice([1, 2, 3, 4, 5])
    e = "".join(str(rng.randrange(10)) for _ in range(half))
    n = "".join(str(rng.randrange(10)) for _ in range(half))
    return f"{letter} {e} {n}" if rng.random() < 0.7 else f"{letter}{e}{n}"


def junk():
    alphabet = "abcXYZ0123456789 .,;:-+°'\"NSEW\té€"
    return "".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 30)))


def near_tiles():
    # The demo GTOPO30 tile and the sample SRTM and GeoTIFF tiles in data/.
    if rng.random() < 0.6:
        lat, lon = rng.uniform(48, 50), rng.uniform(-126, -122)
    else:
        lat, lon = rng.uniform(36, 37), rng.uniform(-85, -84)
    return f"{lat:.5f}, {lon:.5f}"


SITES = ["Ben Nevis summit", "Leith Hill", "Dunkery Beacon", "Cross Fell summit", "Nowhere Site"]
makers = [lambda: locator(1), lambda: locator(2), lambda: locator(3), lambda: locator(4),
          lambda: locator(5), lambda: locator(6), ngr, decimal, dms, utm, mgrs, irish, junk,
          lambda: "", lambda: rng.choice(SITES),
          lambda: "Location: " + decimal(), lambda: "(" + decimal() + ")", near_tiles,
          near_tiles]
fixed = ["IO91WM", "TQ388773", "51.5 N 0.12 W", "51 30 0 N 0 7 30 W", "JO01", "O 15 34",
         "30U XC 99316 10164", "29N 682353 5914683", "49 N 124 W", "49.5 N 123.5 W", "CN89",
         "Invalid", "  IO91wm  ", "91 N 0 E", "0 N 0 E", "90 N 180 E"]
for line in fixed:
    print(line)
for _ in range(count):
    print(rng.choice(makers)())
