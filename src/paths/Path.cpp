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
  const double delta = distance / EarthRadius;
  const double theta = bearing * DegToRad;

  const double sinLat =
      std::clamp(std::sin(Lat1) * std::cos(delta) +
                     std::cos(Lat1) * std::sin(delta) * std::cos(theta),
                 -1.0, 1.0);
  const double lat = std::asin(sinLat);
  const double lon = Lon1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(Lat1),
                                       std::cos(delta) - std::sin(Lat1) * sinLat);

  latitude = lat * RadToDeg;
  // remainder keeps both +180 and -180 as given rather than folding one into the other.
  longitude = std::remainder(lon * RadToDeg, FullTurnDeg);
}
