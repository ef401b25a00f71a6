#!/usr/bin/python3
# Writes AlmanacCases.h, the expected values of the sky tests, from PyEphem
# (python3-ephem), an almanac independent of libnova. Run once when the
# cases change:  tests/sky/make-almanac-cases.py > tests/sky/AlmanacCases.h
# Settings: positions topocentric at sea level with pressure 0 (no
# refraction); rises and sets of the upper limb on a horizon of -0:34 with
# pressure 0, as almanacs give them; civil twilight the sun's centre at -6;
# the moon windows its centre at or above the elevation. Every event is
# listed for the UTC day of the instant.
import math
import ephem

DAY = 1.0  # ephem dates are days


def observer(lat, lon, when, horizon='0', pressure=0.0):
    o = ephem.Observer()
    o.lat, o.lon = str(lat), str(lon)
    o.elevation = 0
    o.pressure = pressure
    o.horizon = horizon
    o.date = when
    o.epoch = when
    return o


def day_start(when):
    y, m, d, *_ = ephem.Date(when).tuple()
    return ephem.Date((y, m, d, 0, 0, 0))


def height(lat, lon, t, body, horizon, use_center):
    """The limb's or centre's height above the horizon at t, radians."""
    o = observer(lat, lon, t)
    body.compute(o)
    return body.alt + (0 if use_center else body.radius) - ephem.degrees(horizon)


def crossings(lat, lon, when, body, horizon, use_center):
    """Rises and sets of the UTC day, each a list of ephem dates: ephem's
    altitude sampled every minute, each change of sign bisected to 0.1 s.
    (ephem's own next_rising never returns for the moon at a pole.)"""
    start = day_start(when)
    step = ephem.minute
    rises, sets = [], []
    t0 = start
    h0 = height(lat, lon, t0, body, horizon, use_center)
    for i in range(1, 24 * 60 + 1):
        t1 = ephem.Date(start + i * step)
        h1 = height(lat, lon, t1, body, horizon, use_center)
        if (h0 < 0) != (h1 < 0):
            a, b, ha = float(t0), float(t1), h0
            while b - a > 0.1 * ephem.second:
                m = (a + b) / 2
                hm = height(lat, lon, ephem.Date(m), body, horizon, use_center)
                if (hm < 0) == (ha < 0):
                    a, ha = m, hm
                else:
                    b = m
            t = ephem.Date((a + b) / 2)
            if t < start + DAY:
                (rises if h0 < 0 else sets).append(t)
        t0, h0 = t1, h1
    return [rises, sets]


def up_at_start(lat, lon, when, body, horizon, use_center):
    o = observer(lat, lon, day_start(when), horizon)
    body.compute(o)
    alt = body.alt + (0 if use_center else body.radius)
    return alt >= ephem.degrees(horizon)


def spans(lat, lon, when, elevation):
    start = day_start(when)
    rises, sets = crossings(lat, lon, when, ephem.Moon(), str(elevation), True)
    up = up_at_start(lat, lon, when, ephem.Moon(), str(elevation), True)
    events = sorted([(r, 1) for r in rises] + [(s, 0) for s in sets])
    result = []
    begin = start
    for t, rising in events:
        if rising:
            begin, up = t, True
        else:
            if up:
                result.append((begin, t))
            up = False
    if up:
        result.append((begin, start + DAY))
    return result


def common(a, b):
    out = []
    for x in a:
        for y in b:
            s, e = max(x[0], y[0]), min(x[1], y[1])
            if s < e:
                out.append((s, e))
    return sorted(out)


def iso(d):
    y, mo, da, h, mi, s = ephem.Date(d).tuple()
    # Round to the second as the library does.
    t = ephem.Date(round(float(ephem.Date(d)) * 86400) / 86400.0)
    y, mo, da, h, mi, s = t.tuple()
    return '%04d-%02d-%02dT%02d:%02d:%02dZ' % (y, mo, da, h, mi, round(s) % 60)


def times(ds):
    return '{' + ', '.join('"%s"' % iso(d) for d in ds) + '}'


def first_day(lat, lon, year, want):
    """The first UTC day of the year whose moonrises number want."""
    d = ephem.Date((year, 1, 1, 12, 0, 0))
    for _ in range(400):
        rises, _ = crossings(lat, lon, d, ephem.Moon(), '-0:34', False)
        if len(rises) == want:
            return d
        d = ephem.Date(d + DAY)
    raise SystemExit('no such day')


# (name, latitude, longitude, instant)
CASES = [
    ('London, March equinox', 51.5074, -0.1278, '2026/3/20 14:46:00'),
    ('Equator at Greenwich, September equinox', 0.0, 0.0, '2026/9/23 00:05:00'),
    ('Quito', -0.1807, -78.4678, '2026/3/20 17:00:00'),
    ('North pole, polar day', 90.0, 0.0, '2026/6/21 12:00:00'),
    ('South pole, polar night', -90.0, 0.0, '2026/6/21 12:00:00'),
    ('North pole, polar night', 90.0, 0.0, '2026/12/21 12:00:00'),
    ('South pole, polar day', -90.0, 0.0, '2026/12/21 12:00:00'),
    ('Tromso, midnight sun', 69.6492, 18.9553, '2026/6/21 22:00:00'),
    ('Tromso, polar night', 69.6492, 18.9553, '2026/12/21 11:00:00'),
    ('West of the date line', -17.7134, 179.99, '2026/5/10 23:30:00'),
    ('East of the date line', -17.7134, -179.99, '2026/5/10 23:30:00'),
    ('Chatham Islands', -43.95, -176.56, '2026/1/1 00:00:00'),
    ('Sydney', -33.8688, 151.2093, '2026/1/15 09:15:00'),
    ('Vancouver', 49.2827, -123.1207, '2026/8/1 04:00:00'),
    ('Reykjavik', 64.1466, -21.9426, '2026/11/5 18:30:00'),
    ('Cape Town', -33.9249, 18.4241, '2026/4/2 03:00:00'),
    ('Honolulu', 21.3069, -157.8583, '2030/7/4 20:00:00'),
    ('Tokyo', 35.6762, 139.6503, '2000/1/1 12:00:00'),
    ('McMurdo', -77.85, 166.67, '2026/10/20 06:00:00'),
    ('Longyearbyen', 78.2232, 15.6267, '2026/2/16 12:00:00'),
]


def main():
    lat2, lon2 = 66.0, -18.0
    twice = first_day(lat2, lon2, 2026, 2)
    none = first_day(51.5074, -0.1278, 2026, 0)
    cases = CASES + [
        ('Two moonrises in one UTC day', lat2, lon2, str(ephem.Date(twice))),
        ('No moonrise in the UTC day', 51.5074, -0.1278, str(ephem.Date(none))),
    ]
    print('// Made by make-almanac-cases.py with PyEphem %s; do not edit.' % ephem.__version__)
    print('#pragma once')
    print('#include "AlmanacCase.h"')
    print('inline const CAlmanacCase AlmanacCases[] = {')
    for name, lat, lon, when in cases:
        o = observer(lat, lon, when)
        sun = ephem.Sun(o)
        moon = ephem.Moon(o)
        geo = ephem.Moon()
        geo.compute(ephem.Date(when), epoch=ephem.Date(when))
        sr, ss = crossings(lat, lon, when, ephem.Sun(), '-0:34', False)
        mr, ms = crossings(lat, lon, when, ephem.Moon(), '-0:34', False)
        cd, cu = crossings(lat, lon, when, ephem.Sun(), '-6', True)
        sun_up = up_at_start(lat, lon, when, ephem.Sun(), '-0:34', False)
        moon_up = up_at_start(lat, lon, when, ephem.Moon(), '-0:34', False)
        print('    {"%s", %.6f, %.6f, "%s",' % (name, lat, lon, iso(ephem.Date(when))))
        print('     %.5f, %.5f, %.5f, %.5f, %.1f, %.5f,' % (
            math.degrees(sun.az), math.degrees(sun.alt), math.degrees(moon.az),
            math.degrees(moon.alt), moon.earth_distance * ephem.meters_per_au / 1000.0,
            math.degrees(geo.g_dec)))
        print('     %s, %s, %s, %s, %s, %s, %s, %s},' % (
            times(sr), times(ss), times(mr), times(ms), times(cd), times(cu),
            'true' if sun_up else 'false', 'true' if moon_up else 'false'))
    print('};')
    # The moon above 5 degrees at both ends, with the ends' own spans.
    pairs = [
        ('London and Vancouver', (51.5074, -0.1278), (49.2827, -123.1207), '2026/3/20 12:00:00'),
        ('Sydney and Tokyo', (-33.8688, 151.2093), (35.6762, 139.6503), '2026/7/9 12:00:00'),
        ('London and Cape Town', (51.5074, -0.1278), (-33.9249, 18.4241), '2026/11/24 12:00:00'),
        ('Tromso and Honolulu, none', (69.6492, 18.9553), (21.3069, -157.8583), '2026/6/21 12:00:00'),
    ]
    print('inline const CMutualCase MutualCases[] = {')
    for name, home, there, when in pairs:
        a = spans(home[0], home[1], when, 5)
        b = spans(there[0], there[1], when, 5)
        c = common(a, b)
        print('    {"%s", %.6f, %.6f, %.6f, %.6f, "%s", %s, %s},' % (
            name, home[0], home[1], there[0], there[1], iso(ephem.Date(when)),
            times([s for s, _ in c]), times([e for _, e in c])))
    print('};')


main()
