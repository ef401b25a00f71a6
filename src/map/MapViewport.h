// What part of the Web Mercator world a map shows: a centre, a whole zoom
// (MinMapZoom..MaxMapZoom) and a size in pixels. Image pixels have their origin
// at the top left corner and grow right and down. The world repeats east and
// west; north and south the centre stays inside it. Nothing here fails: bad
// sizes become 1 pixel, zooms are clamped.
#pragma once

#include "map/MapProjection.h"

#include <vector>

// One XYZ tile of the view: X already wrapped into 0..2^Z-1, and where its top
// left corner falls in the image.
struct CMapTileSpot
{
  int Z = 0;
  int X = 0;
  int Y = 0;
  double Left = 0.0;
  double Top = 0.0;
};

class CMapViewport
{
public:
  CMapViewport() = default;
  CMapViewport(double latitude, double longitude, int zoom, int widthPx, int heightPx);

  int Zoom() const { return ZoomLevel; }
  int Width() const { return WidthPx; }
  int Height() const { return HeightPx; }
  CMapLatLon Centre() const;
  CMapPixel CentreWorldPixel() const { return {CentreX, CentreY}; }

  // Where a position falls in the image, on the copy of the world nearest the centre.
  CMapPixel PixelOf(double latitude, double longitude) const;
  CMapLatLon LatLonAt(double px, double py) const;
  // World pixel of an image pixel (x not wrapped, so lines crossing 180 stay whole).
  CMapPixel WorldPixelAt(double px, double py) const;

  void Resize(int widthPx, int heightPx);
  void CentreOn(double latitude, double longitude);
  // Moves what is shown by dx, dy image pixels (positive: the map moves left/up).
  void PanBy(double dx, double dy);
  // Changes zoom keeping the position under image pixel (px, py) where it is;
  // false when the zoom is already at that limit.
  bool ZoomAbout(double px, double py, int zoom);

  double MetresPerPixel() const; // at the centre's latitude
  std::vector<CMapTileSpot> VisibleTiles() const;

private:
  void ClampCentre();

  int ZoomLevel = 6;
  int WidthPx = 1;
  int HeightPx = 1;
  double CentreX = 0.0; // world pixels at ZoomLevel
  double CentreY = 0.0;
};
