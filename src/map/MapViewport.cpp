/*
 * Keeps the view as a centre in world pixels at the current zoom, and converts through it: an
 * image pixel is the centre plus its offset from the image's middle. CentreOn, PanBy and ZoomAbout
 * all end in ClampCentre, which wraps x into one world and clamps y to it. VisibleTiles walks the
 * image in tile steps from the world pixel of its top left corner.
 */
#include "map/MapViewport.h"

#include <algorithm>
#include <cmath>

CMapViewport::CMapViewport(double latitude, double longitude, int zoom, int widthPx, int heightPx)
  : ZoomLevel(std::clamp(zoom, MinMapZoom, MaxMapZoom))
{
  Resize(widthPx, heightPx);
  CentreOn(latitude, longitude);
}

CMapLatLon CMapViewport::Centre() const { return MapLatLonOfWorldPixel(CentreX, CentreY, ZoomLevel); }

CMapPixel CMapViewport::PixelOf(double latitude, double longitude) const
{
  const CMapPixel world = MapWorldPixel(latitude, longitude, ZoomLevel);
  const double size = MapWorldSizePx(ZoomLevel);
  double dx = world.X - CentreX;
  // Picks the copy of the world nearest the centre: in a world 256 pixels wide, with the centre at
  // x 10 and a point at x 250, dx 240 becomes -16.
  dx -= size * std::round(dx / size);
  return {WidthPx / 2.0 + dx, HeightPx / 2.0 + (world.Y - CentreY)};
}

CMapPixel CMapViewport::WorldPixelAt(double px, double py) const
{
  return {CentreX + (px - WidthPx / 2.0), CentreY + (py - HeightPx / 2.0)};
}

CMapLatLon CMapViewport::LatLonAt(double px, double py) const
{
  const CMapPixel world = WorldPixelAt(px, py);
  return MapLatLonOfWorldPixel(world.X, world.Y, ZoomLevel);
}

void CMapViewport::Resize(int widthPx, int heightPx)
{
  WidthPx = std::max(widthPx, 1);
  HeightPx = std::max(heightPx, 1);
}

void CMapViewport::CentreOn(double latitude, double longitude)
{
  const CMapPixel world = MapWorldPixel(latitude, longitude, ZoomLevel);
  CentreX = world.X;
  CentreY = world.Y;
  ClampCentre();
}

void CMapViewport::PanBy(double dx, double dy)
{
  CentreX += dx;
  CentreY += dy;
  ClampCentre();
}

bool CMapViewport::ZoomAbout(double px, double py, int zoom)
{
  const int next = std::clamp(zoom, MinMapZoom, MaxMapZoom);
  if (next == ZoomLevel)
    return false;
  const CMapPixel world = WorldPixelAt(px, py);
  // Example: zooming from 5 to 7 gives a scale of 4; the world pixel under (px, py) is multiplied
  // by 4, and the centre is set back by the cursor's offset from the image's middle.
  const double scale = std::ldexp(1.0, next - ZoomLevel);
  ZoomLevel = next;
  CentreX = world.X * scale - (px - WidthPx / 2.0);
  CentreY = world.Y * scale - (py - HeightPx / 2.0);
  ClampCentre();
  return true;
}

double CMapViewport::MetresPerPixel() const { return MapMetresPerPixel(Centre().Latitude, ZoomLevel); }

std::vector<CMapTileSpot> CMapViewport::VisibleTiles() const
{
  const CMapPixel topLeft = WorldPixelAt(0.0, 0.0);
  const int count = 1 << ZoomLevel;
  const int firstX = int(std::floor(topLeft.X / MapTileSizePx));
  // Subtracting one pixel keeps a view that ends exactly on a tile edge from asking for the next
  // tile.
  const int lastX = int(std::floor((topLeft.X + WidthPx - 1) / MapTileSizePx));
  const int firstY = std::max(0, int(std::floor(topLeft.Y / MapTileSizePx)));
  const int lastY = std::min(count - 1, int(std::floor((topLeft.Y + HeightPx - 1) / MapTileSizePx)));
  std::vector<CMapTileSpot> spots;
  for (int y = firstY; y <= lastY; ++y)
    for (int x = firstX; x <= lastX; ++x)
      spots.push_back({ZoomLevel, ((x % count) + count) % count, y, x * double(MapTileSizePx) - topLeft.X,
                       y * double(MapTileSizePx) - topLeft.Y});
  return spots;
}

void CMapViewport::ClampCentre()
{
  const double size = MapWorldSizePx(ZoomLevel);
  // fmod keeps the sign of its input, so a negative x has size added to it.
  CentreX = std::fmod(CentreX, size);
  if (CentreX < 0.0)
    CentreX += size;
  CentreY = std::clamp(CentreY, 0.0, size);
}
