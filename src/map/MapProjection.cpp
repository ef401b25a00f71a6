/*
 * Converts between WGS84 degrees and Web Mercator world pixels at one zoom, and gives ground
 * metres per pixel. Each function sizes the world through MapWorldSizePx, so an out-of-range zoom
 * is clamped the same way in all three. Latitudes are clamped to the projection's edge before any
 * trigonometry, so the poles never reach tan or asinh.
 */
#include "map/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double EquatorRadiusM = 6378137.0;
constexpr double DegPerRad = 180.0 / std::numbers::pi;

int ClampZoom(int zoom) { return std::clamp(zoom, MinMapZoom, MaxMapZoom); }
} // namespace

double MapWorldSizePx(int zoom) { return std::ldexp(double(MapTileSizePx), ClampZoom(zoom)); }

CMapPixel MapWorldPixel(double latitude, double longitude, int zoom)
{
  const double size = MapWorldSizePx(zoom);
  const double lat = std::clamp(latitude, -MapEdgeLatitudeDeg, MapEdgeLatitudeDeg) / DegPerRad;
  // Shifts the origin to 180 W; fmod keeps its argument's sign, so -190 gives -10 here and 350
  // after the next line, the same x as 170 E (170 + 180).
  double lon = std::fmod(longitude + 180.0, 360.0);
  if (lon < 0.0)
    lon += 360.0;
  // ln(tan + sec) is asinh(tan): the same value without the pole's overflow.
  return {lon / 360.0 * size, (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0 * size};
}

CMapLatLon MapLatLonOfWorldPixel(double x, double y, int zoom)
{
  const double size = MapWorldSizePx(zoom);
  const double yc = std::clamp(y, 0.0, size);
  double lon = std::fmod(x / size * 360.0, 360.0);
  if (lon < 0.0)
    lon += 360.0;
  const double lat = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * yc / size))) * DegPerRad;
  return {lat, lon - 180.0};
}

double MapMetresPerPixel(double latitude, int zoom)
{
  const double lat = std::clamp(latitude, -MapEdgeLatitudeDeg, MapEdgeLatitudeDeg) / DegPerRad;
  return 2.0 * std::numbers::pi * EquatorRadiusM * std::cos(lat) / MapWorldSizePx(zoom);
}
