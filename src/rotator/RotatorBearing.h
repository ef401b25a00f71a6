// The azimuth a rotator is sent for a bearing from Home: the bearing as the
// window's labels show it (degrees clockwise from north, one decimal), but
// 0.0 where the label reads 360.0. A plain function; nothing fails.
#pragma once

#include <string>
#include <string_view>

// The bearing rounded half away from zero to one decimal, in 0.0..359.9: a
// bearing that rounds to 360.0 is sent as 0.0, the same direction, since not
// every rotator takes 360.
double RotatorBearing(double bearingDegrees);


// The long path's azimuth: the short path's bearing turned half a circle,
// sent as RotatorBearing sends a bearing (0.0..359.9).
double LongPathAzimuth(double bearingDegrees);

// A turn not worth sending: the rotator is (or is already going) closer than
// this to the new target. Degrees; the user may choose 0..RotatorThresholdMaxDeg.
inline constexpr double RotatorDefaultThresholdDeg = 2.0;
inline constexpr double RotatorThresholdMaxDeg = 45.0;
// Where Park turns the antenna unless the user chooses otherwise, degrees.
inline constexpr double RotatorDefaultParkDeg = 0.0;

// The smaller angle between two azimuths, 0..180 degrees, whatever turns
// either names (-90 and 270 are the same direction).
double AzimuthGap(double aDegrees, double bDegrees);
// Whether a turn to target is worth sending: always when where the rotator is
// (or is going) is unknown, else when it is at least threshold away.
bool TurnWorthSending(bool positionKnown, double positionDeg, double targetDeg, double thresholdDeg);

// An azimuth typed by the user: a plain decimal number of degrees, read
// without the locale, 0..360, rounded as RotatorBearing rounds (360 is sent
// as 0). False with the reason for anything else, "nan", "1e3", "-5" and
// "45°" included.
bool ReadAzimuth(std::string_view text, double& degrees, std::string& error);
