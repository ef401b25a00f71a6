// Web Mercator on the XYZ tile scheme: at zoom z the world is 256 * 2^z pixels
// square, x growing east from 180 W, y growing south from 85.05 N. Positions
// are WGS84 degrees, pixels are "world pixels" of one zoom (doubles, not
// rounded). Latitudes past the projection's edge are clamped to it; longitudes
// are taken modulo 360. Nothing here fails.
#pragma once

inline constexpr int MinMapZoom = 1;
inline constexpr int MaxMapZoom = 18;
inline constexpr int MapTileSizePx = 256;
// Where y reaches 0 and the world size: atan(sinh(pi)) in degrees.
inline constexpr double MapEdgeLatitudeDeg = 85.0511287798066;

struct CMapPixel
{
  double X = 0.0;
  double Y = 0.0;
};

struct CMapLatLon
{
  double Latitude = 0.0;
  double Longitude = 0.0;
};

// 256 * 2^zoom; zoom is clamped to MinMapZoom..MaxMapZoom.
double MapWorldSizePx(int zoom);
CMapPixel MapWorldPixel(double latitude, double longitude, int zoom);
// Longitude in [-180, 180); y outside the world clamps to the edge latitudes.
CMapLatLon MapLatLonOfWorldPixel(double x, double y, int zoom);
// Ground metres one pixel spans east-west at this latitude (WGS84 equator radius).
double MapMetresPerPixel(double latitude, int zoom);
