// CPath: the great-circle path between two locations on a sphere of radius
// EarthRadius, giving the range (km) and the initial bearing (degrees clockwise
// from north, 0 up to but not including 360) from the first point towards the
// second, and the point reached from the first point on a bearing. Angles are
// degrees at the interface and radians inside. Both locations are expected to
// be valid; CPath does not check and reports no errors.
#pragma once

#include "locator/Locator.h"

// Radius of the sphere, km (deliberately not the mean radius 6371).
inline constexpr double EarthRadius = 6378.16;

class CPath
{
public:
  CPath(const CLocator& first, const CLocator& second);

  virtual ~CPath();
  // range in km, bearing in degrees [0, 360).
  virtual void GetRangeAndBearing(double& range, double& bearing) const;
  // The point `distance` km from the first point along this path's bearing.
  virtual void GetPointAlongPath(double distance, double& latitude, double& longitude) const;
  // The point `distance` km from the first point on `bearing` degrees (any
  // value; -90 and 270 are the same); longitude comes back within -180..180.
  virtual void GetDestination(double bearing, double distance, double& latitude,
                              double& longitude) const;

private:
  void ComputePath();

  double Lat1 = 0.0; // radians
  double Lon1 = 0.0;
  double Lat2 = 0.0;
  double Lon2 = 0.0;
  double InitialBearing = 0.0; // radians, [0, 2 pi)
  double CentralAngle = 0.0;   // radians, [0, pi]
};
