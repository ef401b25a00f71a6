/*
 * Checks the map's projection functions and CMapViewport against the web tile scheme, where the
 * world is 256 * 2^zoom pixels square. Projection tests compare MapWorldPixel with fixed numbers,
 * round-trip it through MapLatLonOfWorldPixel and check MapMetresPerPixel. Viewport tests convert
 * between image pixels and positions, wrap at the date line, clamp at the poles and at MaxMapZoom,
 * and list the visible tiles. The last test parses layer names to and from CMapLayers.
 */
#include "map/MapScene.h"
#include "map/MapViewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct CProjectionCase
{
  double Latitude;
  double Longitude;
  int Zoom;
  double X;
  double Y;
  const char* Why;
};

TEST(MapProjection, WorldPixelsFollowTheTileScheme)
{
  // At zoom 1 the world is 512 px, so (0, 0) is at (256, 256); at zoom 3 it is 2048 px, and 450 E
  // wraps to 90 E, three quarters across at 1536.
  const CProjectionCase cases[] = {
    {0.0, 0.0, 1, 256.0, 256.0, "the middle of the world"},
    {0.0, -180.0, 1, 0.0, 256.0, "the west edge"},
    {0.0, 180.0, 1, 0.0, 256.0, "180 E is 180 W"},
    {MapEdgeLatitudeDeg, 0.0, 2, 512.0, 0.0, "the north edge"},
    {-90.0, 0.0, 2, 512.0, 1024.0, "past the south edge: clamped"},
    {51.5, -0.5, 10, 130707.91111111111, 87178.22734974849, "near London, by the formula in python"},
    {0.0, 450.0, 3, 1536.0, 1024.0, "450 E is 90 E"},
  };
  for (const CProjectionCase& c : cases) {
    const CMapPixel pixel = MapWorldPixel(c.Latitude, c.Longitude, c.Zoom);
    EXPECT_NEAR(pixel.X, c.X, 1e-6) << c.Why;
    EXPECT_NEAR(pixel.Y, c.Y, 1e-6) << c.Why;
  }
}

TEST(MapProjection, PixelsGoBackToTheirPosition)
{
  // Latitudes stay within plus or minus 85, inside the clamped edge, so every point must come back
  // within 1e-9 degrees.
  for (int zoom : {1, 6, 12, 18})
    for (double lat : {-85.0, -33.9, 0.0, 51.5, 60.2, 85.0})
      for (double lon : {-179.9, -3.2, 0.0, 151.2, 179.9}) {
        const CMapPixel pixel = MapWorldPixel(lat, lon, zoom);
        const CMapLatLon back = MapLatLonOfWorldPixel(pixel.X, pixel.Y, zoom);
        EXPECT_NEAR(back.Latitude, lat, 1e-9);
        EXPECT_NEAR(back.Longitude, lon, 1e-9);
      }
}

TEST(MapProjection, ScaleShrinksWithLatitude)
{
  // 40075 km over 256 * 2^zoom pixels at the equator, half that at 60 degrees.
  EXPECT_NEAR(MapMetresPerPixel(0.0, 1), 78271.517, 1e-3);
  EXPECT_NEAR(MapMetresPerPixel(60.0, 1), 78271.517 / 2.0, 1e-3);
}

TEST(MapViewport, ImagePixelsAndPositionsAgree)
{
  const CMapViewport view(51.5, -0.5, 10, 1024, 768);
  const CMapPixel centre = view.PixelOf(51.5, -0.5);
  EXPECT_NEAR(centre.X, 512.0, 1e-6);
  EXPECT_NEAR(centre.Y, 384.0, 1e-6);
  // One tile east and south of the centre: 256 pixels at any zoom.
  const CMapLatLon corner = view.LatLonAt(512.0 + 256.0, 384.0 + 256.0);
  const CMapPixel there = view.PixelOf(corner.Latitude, corner.Longitude);
  EXPECT_NEAR(there.X, 768.0, 1e-6);
  EXPECT_NEAR(there.Y, 640.0, 1e-6);
}

TEST(MapViewport, TheDateLineIsSeamless)
{
  // A view centred on 179.9 E shows 179.9 W just to its east, not a world away.
  const CMapViewport view(0.0, 179.9, 8, 800, 600);
  const CMapPixel east = view.PixelOf(0.0, -179.9);
  // 0.2 degrees at zoom 8 is 0.2 / 360 * 65536 = 36.4 px, so 179.9 W lands near x = 436.
  EXPECT_GT(east.X, 400.0);
  EXPECT_LT(east.X, 400.0 + 50.0);
  for (const CMapTileSpot& spot : view.VisibleTiles()) {
    EXPECT_GE(spot.X, 0);
    // Tile columns wrap into 0..255 at zoom 8 even where the view crosses 180.
    EXPECT_LT(spot.X, 1 << 8);
  }
}

TEST(MapViewport, ZoomKeepsThePointUnderThePointer)
{
  CMapViewport view(54.0, -3.0, 6, 1280, 800);
  const CMapLatLon before = view.LatLonAt(300.0, 200.0);
  // ZoomAbout shifts the centre so the position under (300, 200) stays put.
  ASSERT_TRUE(view.ZoomAbout(300.0, 200.0, 9));
  const CMapLatLon after = view.LatLonAt(300.0, 200.0);
  EXPECT_NEAR(after.Latitude, before.Latitude, 1e-9);
  EXPECT_NEAR(after.Longitude, before.Longitude, 1e-9);
  // The check passes only if the two calls do not both return true, and the zoom must then equal
  // MaxMapZoom, so a request past the top is clamped.
  EXPECT_FALSE(view.ZoomAbout(0.0, 0.0, MaxMapZoom + 5) && view.ZoomAbout(0.0, 0.0, MaxMapZoom));
  EXPECT_EQ(view.Zoom(), MaxMapZoom);
}

TEST(MapViewport, PanningStopsAtThePolesAndWrapsAtTheDateLine)
{
  CMapViewport view(0.0, 0.0, 2, 400, 300);
  // A billion-pixel pan north stops at MapEdgeLatitudeDeg.
  view.PanBy(0.0, -1e9);
  EXPECT_NEAR(view.Centre().Latitude, MapEdgeLatitudeDeg, 1e-9);
  // Three whole worlds plus 10 px wraps to the middle plus 10: at zoom 2 the world is 1024 px, so
  // the centre goes from 512 to 522.
  view.PanBy(MapWorldSizePx(2) * 3 + 10.0, 0.0);
  EXPECT_NEAR(view.CentreWorldPixel().X, MapWorldSizePx(2) / 2.0 + 10.0, 1e-6);
}

TEST(MapViewport, VisibleTilesCoverTheImage)
{
  const CMapViewport view(51.5, -0.5, 10, 1024, 768);
  const auto tiles = view.VisibleTiles();
  // 1024 wide from an offset start crosses 5 columns; 768 tall crosses 4 rows.
  EXPECT_EQ(tiles.size(), 5u * 4u);
  for (const CMapTileSpot& spot : tiles) {
    // Each tile must overlap the image by at least part of a pixel on both axes.
    EXPECT_LE(spot.Left, 1024.0);
    EXPECT_GT(spot.Left + MapTileSizePx, 0.0);
    EXPECT_LE(spot.Top, 768.0);
    EXPECT_GT(spot.Top + MapTileSizePx, 0.0);
  }
}

TEST(MapLayers, NamesRoundTripAndUnknownNamesAreRefused)
{
  std::string reason;
  // The starting set's names must parse back to an equal set.
  const auto all = ParseMapLayers(CMapLayers::AtStart().Names(), reason);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, CMapLayers::AtStart());
  // osgrid and longpath turn on NationalGrid and LongPath only.
  const auto two = ParseMapLayers("osgrid,longpath", reason);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->Has(EMapLayer::NationalGrid));
  EXPECT_TRUE(two->Has(EMapLayer::LongPath));
  EXPECT_FALSE(two->Has(EMapLayer::Land));
  // An empty list, a trailing or doubled comma and an unknown name are each refused, with a
  // reason.
  for (const char* bad : {"", "land,", "roads", "land,,sites"}) {
    EXPECT_FALSE(ParseMapLayers(bad, reason)) << bad;
    EXPECT_FALSE(reason.empty()) << bad;
  }
}
} // namespace
