// The WGS84 -> OSGB36 Helmert shift as the National Grid's projection takes
// it: radians, with the OSGB36 latitude's sine, cosine and tangent read off
// the cartesian coordinates instead of being worked out from the angle again.
// Internal to src/locator (Datum.cpp); NaN in gives NaN out, nothing fails.
#pragma once

struct COsgb36Angles
{
  double Latitude;  // radians, OSGB36 (Airy 1830)
  double Longitude; // radians, OSGB36
  double SinLatitude;
  double CosLatitude;
  double TanLatitude;
};

// WGS84 degrees, height 0.
COsgb36Angles Wgs84ToOsgb36Angles(double latitude, double longitude);

// The latitude's fixed-point rounds stop once a round moves it by no more
// than this (radians).
inline constexpr double LatitudeConvergenceRad = 1e-8;

// Whether the latitude moved by more than LatitudeConvergenceRad from
// atan2(previousY, previousX) to atan2(y, x) (x and previousX >= 0): the same
// answer as comparing those two angles, mostly without working them out.
bool LatitudeMoved(double previousY, double previousX, double y, double x);
