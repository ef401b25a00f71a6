#!/usr/bin/env python3
"""Writes drive.nmea: a GPS driving north along 0.12 W from 51.530 N to
51.552 N, across the boundary of the squares IO91WM and IO91WN at
51.541667 N, one fix a second, then losing its fix for good.
With the argument "lost": lost.nmea, a GPS that has no fix at all."""
import sys
from functools import reduce

def sentence(body):
    return "$%s*%02X" % (body, reduce(lambda a, c: a ^ ord(c), body, 0))

def angle(value, width):
    degrees = int(abs(value))
    return "%0*d%07.4f" % (width, degrees, (abs(value) - degrees) * 60)

lines = ["# " + line for line in __doc__.splitlines()]
lines.append("# Made by make-drive.py beside it.")
sats = "04,05,09,12,17,20,23,25"
lost = sys.argv[1:] == ["lost"]
for second in range(0 if lost else 12):
    lat = 51.530 + 0.002 * second
    lon = -0.12
    t = "1200%02d.00" % second
    la, lo = angle(lat, 2), angle(lon, 3)
    lines.append(sentence("GPGGA,%s,%s,N,%s,W,1,08,0.9,45.0,M,47.0,M,," % (t, la, lo)))
    lines.append(sentence("GPRMC,%s,A,%s,N,%s,W,20.0,0.0,171226,,,A" % (t, la, lo)))
    lines.append(sentence("GPGSA,A,3,%s,,,,,1.5,0.9,1.2" % sats))
    lines.append(sentence("GPGSV,2,1,08,04,40,080,30,05,20,010,25,09,35,300,28,12,50,200,31"))
    lines.append(sentence("GPGSV,2,2,08,17,15,120,22,20,60,240,35,23,25,030,27,25,45,160,33"))
for second in range(12, 40 if lost else 20):
    t = "1200%02d.00" % second
    lines.append(sentence("GPGGA,%s,,,,,0,00,,,M,,M,," % t))
    lines.append(sentence("GPRMC,%s,V,,,,,,,171226,,,N" % t))
    lines.append(sentence("GPGSA,A,1,,,,,,,,,,,,,,," ))
print("\r\n".join(lines), end="\r\n")
