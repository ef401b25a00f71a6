#include "paths/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double Pi = std::numbers::pi;
constexpr double FullTurnRad = 2.0 * Pi;
constexpr double FullTurnDeg = 360.0;
constexpr double HalfTurnDeg = 180.0;
constexpr double DegToRad = Pi / HalfTurnDeg;
constexpr double RadToDeg = HalfTurnDeg / Pi;

double Square(double x) { return x * x; }
} // namespace

CPath::CPath(const CLocator& first, const CLocator& second)
    : Lat1(first.GetLatitude() * DegToRad), Lon1(first.GetLongitude() * DegToRad),
      Lat2(second.GetLatitude() * DegToRad), Lon2(second.GetLongitude() * DegToRad)
{
  ComputePath();
}

CPath::~CPath() = default;

void CPath::ComputePath()
{
  const double dLat = Lat2 - Lat1;
  const double dLon = Lon2 - Lon1;

  // Haversine rather than the law of cosines: it stays exact for equal points
  // and well-conditioned for paths of a few metres.
  const double h = std::clamp(
      Square(std::sin(dLat / 2)) + std::cos(Lat1) * std::cos(Lat2) * Square(std::sin(dLon / 2)),
      0.0, 1.0);
  CentralAngle = 2.0 * std::atan2(std::sqrt(h), std::sqrt(1.0 - h));

  // atan2 needs neither a minimum distance nor a separate east/west rule, and
  // the sine of the longitude difference handles the 180 meridian.
  const double y = std::sin(dLon) * std::cos(Lat2);
  const double x =
      std::cos(Lat1) * std::sin(Lat2) - std::sin(Lat1) * std::cos(Lat2) * std::cos(dLon);
  double bearing = (CentralAngle == 0.0) ? 0.0 : std::atan2(y, x);
  if (bearing < 0.0)
    bearing += FullTurnRad;
  if (bearing >= FullTurnRad) // a tiny negative angle rounds up to a full turn
    bearing = 0.0;
  InitialBearing = bearing;
}

void CPath::GetRangeAndBearing(double& range, double& bearing) const
{
  range = CentralAngle * EarthRadius;
  bearing = InitialBearing * RadToDeg;
  if (bearing >= FullTurnDeg)
    bearing = 0.0;
}

void CPath::GetPointAlongPath(double distance, double& latitude, double& longitude) const
{
  GetDestination(InitialBearing * RadToDeg, distance, latitude, longitude);
}

void CPath::GetDestination(double bearing, double distance, double& latitude,
                           double& longitude) const
{
  if (distance == 0.0)
  {
    latitude = Lat1 * RadToDeg;
    longitude = Lon1 * RadToDeg;
    return;
  }
  const double delta = distance / EarthRadius;
  const double theta = bearing * DegToRad;

  // With vectors rather than the spherical-trigonometry formula: that one
  // takes atan2 of two roundings of zero at a pole, where cos(lat) is 0, and
  // follows an arbitrary meridian. The north and east directions below stay
  // defined there, north along the start's own meridian, as the bearing is.
  const double sinLat = std::sin(Lat1);
  const double cosLat = std::cos(Lat1);
  const double sinLon = std::sin(Lon1);
  const double cosLon = std::cos(Lon1);
  const double start[3] = {cosLat * cosLon, cosLat * sinLon, sinLat};
  const double north[3] = {-sinLat * cosLon, -sinLat * sinLon, cosLat};
  const double east[3] = {-sinLon, cosLon, 0.0};
  double point[3];
  for (int i = 0; i < 3; ++i)
    point[i] = std::cos(delta) * start[i] +
               std::sin(delta) * (std::cos(theta) * north[i] + std::sin(theta) * east[i]);

  latitude = std::atan2(point[2], std::hypot(point[0], point[1])) * RadToDeg;
  // remainder keeps both +180 and -180 as atan2 gives them rather than folding one into the other.
  longitude = std::remainder(std::atan2(point[1], point[0]) * RadToDeg, FullTurnDeg);
}
