/*
 * Checks the map overlays: the Maidenhead, national grid and Irish grid lines and labels, and
 * great-circle path lines, all in pixels of a 1280 x 800 CMapViewport. The helpers measure a
 * pixel's distance to polylines and look for two-point vertical or horizontal lines and for labels
 * by text. Expected positions come from the viewport's own PixelOf and from separate conversions
 * (CLocator's GridToLatLon, CPath), so the tests check that the overlays agree with the projection
 * rather than with fixed pixel numbers.
 */
#include "grids/IrishGrid.h"
#include "locator/Locator.h"
#include "map/MapOverlays.h"
#include "paths/Path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Points whose pixel falls outside 0..ViewWidth or 0..ViewHeight are treated as off the view and
// skipped or not counted.
constexpr int ViewWidth = 1280;
constexpr int ViewHeight = 800;

// Shortest distance from a pixel to any of the lines.
double DistanceToLines(const std::vector<CMapLine>& lines, CMapPixel p)
{
  // Lines with fewer than two points add no segment, so with no segments the result stays 1e300
  // and fails any EXPECT_LT.
  double best = 1e300;
  for (const CMapLine& line : lines)
    for (std::size_t i = 1; i < line.Points.size(); ++i)
    {
      const CMapPixel a = line.Points[i - 1], b = line.Points[i];
      const double dx = b.X - a.X, dy = b.Y - a.Y;
      const double length2 = dx * dx + dy * dy;
      // t is where p projects onto the segment, clamped so the nearest point stays between a and
      // b. For example, with a = (0,0), b = (10,0) and p = (15,3), t = 150 / 100 = 1.5 is clamped
      // to 1 and the distance is hypot(-5, -3), about 5.83. A zero-length segment uses a itself.
      const double t = length2 > 0.0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y));
    }
  return best;
}

// Only two-point lines count, and both ends must lie within 1e-6 px of the column x; a longer
// polyline crossing that column does not.
bool HasVerticalLineAt(const CMapOverlay& overlay, double x)
{
  for (const CMapLine& line : overlay.Lines)
    if (line.Points.size() == 2 && std::abs(line.Points[0].X - x) < 1e-6 && std::abs(line.Points[1].X - x) < 1e-6)
      return true;
  return false;
}

CMapPixel NationalGridPixel(const CMapViewport& view, double easting, double northing)
{
  // A default CLocator serves only for its conversion from grid metres to latitude and longitude,
  // so the expected pixel does not come from the overlay's own code.
  const CLocator record;
  const char noSquare[3] = {};
  double lat = 0.0, lon = 0.0;
  // GridToLatLon takes northing before easting, the reverse of this helper's parameters.
  record.GridToLatLon(northing, easting, noSquare, lat, lon);
  return view.PixelOf(lat, lon);
}

struct CMaidenheadCase
{
  double CentreLat, CentreLon;
  int Zoom;
  // LineLon is a meridian the finest level shown must draw, and AbsentLon is one that only the
  // next finer level would draw, so a level drawn too soon is caught.
  double LineLon; // a meridian the finest level shown has a line on
  double AbsentLon; // a meridian only a finer level would have
  const char* Why;
};

TEST(MapMaidenhead, LinesFallOnTheColumnsTheProjectionGives)
{
  // Each AbsentLon is an edge of the next level down: 2 E is a square edge (squares are 2 degrees
  // wide), 1/12 degree a subsquare edge, and 1/120 degree an edge of the level below subsquares.
  // At zoom 1, -160 is a field edge (fields run 20 degrees from -180) and -158 is only a square
  // edge.
  const CMaidenheadCase cases[] = {
      {51.5, 0.0, 2, 0.0, 2.0, "fields only: 0 E between IO and JO, no squares"},
      {51.5, 1.0, 6, 2.0, 1.0 / 12.0, "squares: 2 E, no subsquares"},
      {51.5, 0.1, 10, 1.0 / 12.0, 1.0 / 120.0, "subsquares: 0 05' E"},
      {0.0, 179.0, 1, -160.0, -158.0, "a view wider than the world, across 180"},
  };
  for (const CMaidenheadCase& c : cases)
  {
    const CMapViewport view(c.CentreLat, c.CentreLon, c.Zoom, ViewWidth, ViewHeight);
    const CMapOverlay overlay = MaidenheadOverlay(view);
    // The pixel is taken at the view's centre latitude; only its X matters for a vertical line.
    EXPECT_TRUE(HasVerticalLineAt(overlay, view.PixelOf(c.CentreLat, c.LineLon).X)) << c.Why;
    EXPECT_FALSE(HasVerticalLineAt(overlay, view.PixelOf(c.CentreLat, c.AbsentLon).X)) << c.Why;
  }
}

bool HasHorizontalLineAt(const CMapOverlay& overlay, double y)
{
  for (const CMapLine& line : overlay.Lines)
    if (line.Points.size() == 2 && std::abs(line.Points[0].Y - y) < 1e-6 && std::abs(line.Points[1].Y - y) < 1e-6)
      return true;
  return false;
}

bool HasLabel(const CMapOverlay& overlay, const std::string& text)
{
  for (const CMapLabel& label : overlay.Labels)
    if (label.Text == text)
      return true;
  return false;
}

TEST(MapMaidenhead, ParallelsAndLabelsFollowTheZoom)
{
  const CMapViewport squares(51.5, -0.5, 6, ViewWidth, ViewHeight);
  const CMapOverlay atSix = MaidenheadOverlay(squares);
  // Squares are 1 degree tall, so 51 N is a square edge, and 50 N is also a field edge, since
  // fields are 10 degrees tall.
  EXPECT_TRUE(HasHorizontalLineAt(atSix, squares.PixelOf(51.0, 0.0).Y));
  EXPECT_TRUE(HasHorizontalLineAt(atSix, squares.PixelOf(50.0, 0.0).Y)) << "a field's edge";
  EXPECT_TRUE(HasLabel(atSix, "IO91"));
  EXPECT_FALSE(HasLabel(atSix, "IO91wm")) << "subsquares are too small at zoom 6";

  // The view centre, 51.51 N 0.12 W, lies in IO91WM, whose label has lower-case subsquare letters.
  const CMapViewport subsquares(51.51, -0.12, 11, ViewWidth, ViewHeight);
  const CMapOverlay atEleven = MaidenheadOverlay(subsquares);
  EXPECT_TRUE(HasHorizontalLineAt(atEleven, subsquares.PixelOf(51.5, 0.0).Y));
  EXPECT_TRUE(HasLabel(atEleven, "IO91wm"));
}

// Each on-screen point along E 400 km must lie within a quarter pixel of some drawn line, so the
// lines must follow the projected grid line closely at every zoom, not just meet it at their ends.
TEST(MapNationalGrid, A100KmLinePassesThroughItsEnds)
{
  // Zoom 6: only the 100 km lines; zoom 9: 10 km lines too; zoom 11: 1 km lines.
  for (const int zoom : {6, 9, 11})
  {
    const CMapViewport view(52.0, -1.6, zoom, ViewWidth, ViewHeight);
    const CMapOverlay overlay = NationalGridOverlay(view);
    ASSERT_FALSE(overlay.Lines.empty()) << zoom;
    // E 400 km from N 200 to 300 km, through the conversion; its ends and points between.
    for (const double northing : {200000.0, 225000.0, 250000.0, 275000.0, 300000.0})
    {
      const CMapPixel p = NationalGridPixel(view, 400000.0, northing);
      if (p.X < 0 || p.Y < 0 || p.X > ViewWidth || p.Y > ViewHeight)
        continue;
      EXPECT_LT(DistanceToLines(overlay.Lines, p), 0.25) << "zoom " << zoom << " N " << northing;
    }
  }
  const CMapViewport fine(52.0, -1.6, 11, ViewWidth, ViewHeight);
  // E 437 km N 262 km is a crossing of 1 km lines, while E 437.5 km N 262.5 km, the middle of a 1
  // km square, must be more than 5 px from any line at zoom 11.
  EXPECT_LT(DistanceToLines(NationalGridOverlay(fine).Lines, NationalGridPixel(fine, 437000.0, 262000.0)), 0.25)
      << "a 1 km line's crossing";
  EXPECT_GT(DistanceToLines(NationalGridOverlay(fine).Lines, NationalGridPixel(fine, 437500.0, 262500.0)), 5.0)
      << "the middle of a 1 km square";
}

TEST(MapNationalGrid, LabelsNameTheSquares)
{
  const CMapViewport view(51.5, 0.5, 6, ViewWidth, ViewHeight);
  const CMapOverlay overlay = NationalGridOverlay(view);
  EXPECT_TRUE(HasLabel(overlay, "TQ"));
  EXPECT_TRUE(HasLabel(overlay, "TR"));
  const CMapViewport county(51.2, 0.6, 10, ViewWidth, ViewHeight);
  // At zoom 10 labels name 10 km squares with two letters and two digits, against the two letters
  // alone seen at zoom 6.
  EXPECT_TRUE(HasLabel(NationalGridOverlay(county), "TQ75")) << "10 km squares at zoom 10";
}

TEST(MapGrids, EachGridStaysWithinItsArea)
{
  // True when any point of any line lands inside the view, so an overlay whose lines all fall off
  // screen counts as absent.
  auto inView = [](const CMapOverlay& overlay) {
    for (const CMapLine& line : overlay.Lines)
      for (const CMapPixel& p : line.Points)
        if (p.X >= 0 && p.Y >= 0 && p.X <= ViewWidth && p.Y <= ViewHeight)
          return true;
    return false;
  };
  const CMapViewport paris(48.85, 2.35, 9, ViewWidth, ViewHeight);
  EXPECT_FALSE(inView(NationalGridOverlay(paris))) << "south of the grid's false origin";
  EXPECT_TRUE(IrishGridOverlay(paris).Lines.empty());
  const CMapViewport london(51.5, -0.1, 9, ViewWidth, ViewHeight);
  EXPECT_TRUE(IrishGridOverlay(london).Lines.empty());
  EXPECT_TRUE(inView(NationalGridOverlay(london)));

  // Over the Irish Sea both grids draw; Irish lines end at the edge of Ireland's waters.
  const CMapViewport irishSea(53.5, -5.5, 7, ViewWidth, ViewHeight);
  const CMapOverlay irish = IrishGridOverlay(irishSea);
  ASSERT_FALSE(irish.Lines.empty());
  EXPECT_TRUE(irish.Problem.empty()) << irish.Problem;
  // The first and last points are skipped, since a line's ends may sit on the boundary of
  // Ireland's waters itself.
  for (const CMapLine& line : irish.Lines)
    for (std::size_t i = 1; i + 1 < line.Points.size(); ++i)
    {
      const CMapLatLon at = irishSea.LatLonAt(line.Points[i].X, line.Points[i].Y);
      EXPECT_TRUE(IsInIrelandOrItsWaters(at.Latitude, at.Longitude)) << at.Latitude << " " << at.Longitude;
    }
  bool reachesTheEdge = false;
  for (const CMapLine& line : irish.Lines)
    for (const CMapPixel& end : {line.Points.front(), line.Points.back()})
    {
      const CMapLatLon at = irishSea.LatLonAt(end.X, end.Y);
      const CMapLatLon beyond = irishSea.LatLonAt(end.X + 3.0, end.Y);
      // The end is nudged 0.001 degrees west so that an end lying exactly on the boundary still
      // counts as inside. The point 3 px east must be outside, which shows the line stops close to
      // the boundary.
      reachesTheEdge = reachesTheEdge || (IsInIrelandOrItsWaters(at.Latitude, at.Longitude - 0.001) &&
                                          !IsInIrelandOrItsWaters(beyond.Latitude, beyond.Longitude));
    }
  EXPECT_TRUE(reachesTheEdge) << "some line stops within a pixel of the Irish Sea's boundary";
  // At zoom 6 over Ireland, a single-letter label for a 100 km square is expected.
  EXPECT_TRUE(HasLabel(IrishGridOverlay(CMapViewport(53.4, -7.5, 6, ViewWidth, ViewHeight)), "N"));
}

struct CPathCase
{
  CMapLatLon From, To;
  CMapLatLon Centre;
  int Zoom;
  bool LongPath;
  const char* Why;
};

// Within each line, no X step may exceed a quarter of the world's width, so a path across 180 must
// be split into separate lines rather than drawn as a jump over the map. Every line is expected to
// be a whole copy of the path, so both of its ends are checked against the two places.
TEST(MapPath, TheGreatCircleIsUnbrokenAndEndsAtBothPlaces)
{
  const CPathCase cases[] = {
      {{51.5, -0.1}, {40.7, -74.0}, {50.0, -40.0}, 3, false, "London to New York"},
      {{35.7, 139.7}, {37.8, -122.4}, {45.0, -170.0}, 2, false, "Tokyo to San Francisco, across 180"},
      {{51.5, -0.1}, {-33.9, 151.2}, {0.0, 0.0}, 1, true, "London to Sydney the long way"},
      {{51.5, -0.1}, {51.6, 0.1}, {51.55, 0.0}, 14, false, "a short hop at a close zoom"},
  };
  for (const CPathCase& c : cases)
  {
    const CMapViewport view(c.Centre.Latitude, c.Centre.Longitude, c.Zoom, ViewWidth, ViewHeight);
    const std::vector<CMapLine> lines = GreatCircleLines(view, c.From, c.To, c.LongPath);
    ASSERT_FALSE(lines.empty()) << c.Why;
    const double world = MapWorldSizePx(c.Zoom);
    for (const CMapLine& line : lines)
    {
      for (std::size_t i = 1; i < line.Points.size(); ++i)
        ASSERT_LT(std::abs(line.Points[i].X - line.Points[i - 1].X), world / 4.0) << c.Why << ": a jump at " << i;
      // The ends are the two places, on the copy of the world this line is on.
      const CMapPixel from = view.PixelOf(c.From.Latitude, c.From.Longitude);
      const CMapPixel to = view.PixelOf(c.To.Latitude, c.To.Longitude);
      // std::remainder by the world width gives a shift between -world/2 and world/2, which is 0
      // when the end lies on some copy of the place; a wrapped copy therefore passes too.
      const double fromShift = std::remainder(line.Points.front().X - from.X, world);
      const double toShift = std::remainder(line.Points.back().X - to.X, world);
      EXPECT_NEAR(fromShift, 0.0, 1e-3) << c.Why;
      EXPECT_NEAR(line.Points.front().Y, from.Y, 1e-3) << c.Why;
      EXPECT_NEAR(toShift, 0.0, 1e-3) << c.Why;
      EXPECT_NEAR(line.Points.back().Y, to.Y, 1e-3) << c.Why;
    }
  }
}

TEST(MapPath, TheShortPathPassesThroughTheGreatCircleMidpoint)
{
  const CMapLatLon from{51.5, -0.1}, to{40.7, -74.0};
  // CPath gives the great-circle midpoint independently of the overlay, and the view is centred on
  // it so that the point is on screen at zoom 5.
  const CPath path(CLocator(from.Latitude, from.Longitude), CLocator(to.Latitude, to.Longitude));
  double range = 0.0, bearing = 0.0, lat = 0.0, lon = 0.0;
  path.GetRangeAndBearing(range, bearing);
  path.GetPointAlongPath(range / 2.0, lat, lon);
  const CMapViewport view(lat, lon, 5, ViewWidth, ViewHeight);
  const std::vector<CMapLine> lines = GreatCircleLines(view, from, to, false);
  EXPECT_LT(DistanceToLines(lines, view.PixelOf(lat, lon)), 0.5);
  // Not the straight line on the map: the rhumb line's middle is far off it.
  const CMapPixel a = view.PixelOf(from.Latitude, from.Longitude), b = view.PixelOf(to.Latitude, to.Longitude);
  // Halfway between the two end pixels lies on the straight map line, more than 50 px from the
  // drawn curve, so a straight segment would fail here.
  EXPECT_GT(DistanceToLines(lines, {(a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0}), 50.0);
}
} // namespace
