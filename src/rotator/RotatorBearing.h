// The azimuth a rotator is sent for a bearing from Home: the bearing as the
// window's labels show it (degrees clockwise from north, one decimal), but
// 0.0 where the label reads 360.0. A plain function; nothing fails.
#pragma once

// The bearing rounded half away from zero to one decimal, in 0.0..359.9: a
// bearing that rounds to 360.0 is sent as 0.0, the same direction, since not
// every rotator takes 360.
double RotatorBearing(double bearingDegrees);

