#include "logbook/ContactPath.h"

#include "grids/WorldGrids.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"
#include "paths/Path.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Geocentric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace
{
constexpr double FullTurnDeg = 360.0;
constexpr double HalfTurnDeg = 180.0;
constexpr double MetresPerKm = 1000.0;
constexpr double ContestKmPerDegree = 111.2;
constexpr std::size_t SubsquareLength = 6;

// Each pair's steps, degrees of longitude and latitude.
constexpr std::array<double, 6> LonSteps = {20.0, 2.0, 1.0 / 12, 1.0 / 120, 1.0 / 2880,
                                            1.0 / 28800};
constexpr std::array<double, 6> LatSteps = {10.0, 1.0, 1.0 / 24, 1.0 / 240, 1.0 / 5760,
                                            1.0 / 57600};

double Wrap(double degrees)
{
  const double wrapped = std::fmod(degrees, FullTurnDeg);
  return wrapped < 0 ? wrapped + FullTurnDeg : wrapped;
}

// The whole way round the ellipse in which the plane through the earth's
// centre and both stations cuts the ellipsoid: the circle of the long way.
// A geodesic would not close, and its one full turn misses the start by up
// to a degree of longitude. Where the two stations and the centre are in
// line, the plane is the one the geodesic leaves in.
double GreatEllipseKm(const CContactPosition& from, const CContactPosition& to, double azimuthDeg)
{
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  std::array<double, 3> a{};
  std::array<double, 3> b{};
  earth.Forward(from.Latitude, from.Longitude, 0.0, a[0], a[1], a[2]);
  earth.Forward(to.Latitude, to.Longitude, 0.0, b[0], b[1], b[2]);
  auto cross = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
  };
  auto length = [](const std::array<double, 3>& u) { return std::hypot(u[0], u[1], u[2]); };
  std::array<double, 3> normal = cross(a, b);
  // Below a metre's worth of angle, the direction of the normal is noise.
  if (length(normal) < length(a) * length(b) * 1e-7)
  {
    const double rad = std::numbers::pi / HalfTurnDeg;
    const double lat = from.Latitude * rad;
    const double lon = from.Longitude * rad;
    const double azimuth = azimuthDeg * rad;
    const std::array<double, 3> heading{
        -std::cos(azimuth) * std::sin(lat) * std::cos(lon) - std::sin(azimuth) * std::sin(lon),
        -std::cos(azimuth) * std::sin(lat) * std::sin(lon) + std::sin(azimuth) * std::cos(lon),
        std::cos(azimuth) * std::cos(lat)};
    normal = cross(a, heading);
  }
  const double major = earth.EquatorialRadius();
  const double polar = major * (1 - earth.Flattening());
  // The section's semi-axes: the equatorial radius, and the radius at the
  // plane's tilt from the equator.
  const double tiltCos = std::abs(normal[2]) / length(normal);
  const double tiltSin = std::sqrt(std::max(0.0, 1 - tiltCos * tiltCos));
  const double minor = 1 / std::hypot(tiltCos / major, tiltSin / polar);
  // Ramanujan's second form: exact to far below a millimetre for so round an ellipse.
  const double h = std::pow((major - minor) / (major + minor), 2);
  return std::numbers::pi * (major + minor) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))) /
         MetresPerKm;
}

// "XDDD MM.MMM" with X one of the two letters given.
bool ReadAdifAngle(std::string_view text, char positive, char negative, double limit,
                   double& degrees)
{
  if (text.size() != 11 || text[4] != ' ' || text[7] != '.')
    return false;
  const char letter = static_cast<char>(text[0] & ~0x20); // either case
  if (letter != positive && letter != negative)
    return false;
  for (std::size_t i : {1u, 2u, 3u, 5u, 6u, 8u, 9u, 10u})
  {
    if (text[i] < '0' || text[i] > '9')
      return false;
  }
  auto digits = [&](std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i)
      n = n * 10 + (text[i] - '0');
    return n;
  };
  const int whole = digits(1, 3);
  const int thousandths = digits(5, 2) * 1000 + digits(8, 3); // minutes x 1000
  if (thousandths >= 60000)
    return false;
  const double result = whole + thousandths / 60000.0;
  if (result > limit)
    return false;
  degrees = letter == negative ? -result : result;
  return true;
}
} // namespace

bool ReadLocatorCentre(std::string_view text, CContactPosition& at)
{
  std::string upper(text);
  // The locator reader judges length and characters; the centre is ours,
  // since the reader's padding lands a little south-west of it.
  if (!CLocator(upper, LocatorFormatMaidenhead).IsValid())
    return false;
  UpperCaseInPlace(upper);
  double lon = -MaxLongitudeDeg;
  double lat = -MaxLatitudeDeg;
  const std::size_t pairs = upper.size() / 2;
  for (std::size_t k = 0; k < pairs; ++k)
  {
    const char zero = k % 2 == 0 ? 'A' : '0';
    lon += (upper[2 * k] - zero) * LonSteps[k];
    lat += (upper[2 * k + 1] - zero) * LatSteps[k];
  }
  at.Longitude = lon + LonSteps[pairs - 1] / 2;
  at.Latitude = lat + LatSteps[pairs - 1] / 2;
  return true;
}

bool ReadSubsquareCentre(std::string_view text, CContactPosition& at)
{
  CContactPosition whole;
  if (text.size() < SubsquareLength || !ReadLocatorCentre(text, whole))
    return false;
  return ReadLocatorCentre(text.substr(0, SubsquareLength), at);
}

bool ReadAdifLatitude(std::string_view text, double& degrees)
{
  return ReadAdifAngle(text, 'N', 'S', MaxLatitudeDeg, degrees);
}

bool ReadAdifLongitude(std::string_view text, double& degrees)
{
  return ReadAdifAngle(text, 'E', 'W', MaxLongitudeDeg, degrees);
}

CContactPath FindContactPath(const CContactPosition& from, const CContactPosition& to,
                             EEarthModel earth, EPathWay way)
{
  CContactPath path;
  double circuitKm = 0.0;
  if (earth == EEarthModel::Sphere)
  {
    CPath(CLocator(from.Latitude, from.Longitude), CLocator(to.Latitude, to.Longitude))
        .GetRangeAndBearing(path.DistanceKm, path.AzimuthDeg);
    circuitKm = 2 * std::numbers::pi * EarthRadius;
  }
  else
  {
    const CEllipsoidPath shortest =
        EllipsoidPath(from.Latitude, from.Longitude, to.Latitude, to.Longitude);
    path.DistanceKm = shortest.RangeKm;
    path.AzimuthDeg = shortest.BearingDeg;
    if (way == EPathWay::Long)
      circuitKm = GreatEllipseKm(from, to, path.AzimuthDeg);
  }
  if (way == EPathWay::Long)
  {
    path.DistanceKm = circuitKm - path.DistanceKm;
    path.AzimuthDeg = Wrap(path.AzimuthDeg + HalfTurnDeg);
  }
  return path;
}

double ContestDistanceKm(const CContactPosition& from, const CContactPosition& to)
{
  const double rad = std::numbers::pi / HalfTurnDeg;
  const double cosine =
      std::sin(from.Latitude * rad) * std::sin(to.Latitude * rad) +
      std::cos(from.Latitude * rad) * std::cos(to.Latitude * rad) *
          std::cos((to.Longitude - from.Longitude) * rad);
  // Rounding can carry the cosine just past 1 for a contact in the own square.
  return ContestKmPerDegree * std::acos(std::clamp(cosine, -1.0, 1.0)) / rad;
}
