/*
 * Builds map overlays in view pixels: Maidenhead lines and labels, British and Irish projected
 * grids, and great-circle paths. Maidenhead cells are cut in longitude and latitude, so
 * MaidenheadOverlay places them directly in world pixels. The projected grids share
 * ProjectedGridOverlay. VisibleRange finds the grid metres the view covers. Lines and label
 * anchors are sampled in metres into one batch, a single inverse Transform takes them to degrees,
 * and the grid's Inside clips them. GreatCircleLines samples a path by distance, refines pieces
 * that are long on screen, and repeats the line once for each world copy in view.
 */
#include "map/MapOverlays.h"

#include "grids/IrishGrid.h"
#include "locator/Locator.h"
#include "paths/Path.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace
{
// --- Maidenhead ---------------------------------------------------------------

struct CMaidenheadLevel
{
  double LonStep; // degrees
  double LatStep;
};
// Field, square, subsquare and extended square, whose labels have 2, 4, 6 and 8 characters. The
// ratios between neighbouring levels are 10, 24 and 10 in both directions.
constexpr CMaidenheadLevel MaidenheadCells[] = {
    {20.0, 10.0}, {2.0, 1.0}, {2.0 / 24.0, 1.0 / 24.0}, {2.0 / 240.0, 1.0 / 240.0}};
constexpr int MaidenheadCellCount = int(std::size(MaidenheadCells));

std::string MaidenheadLabel(double latitude, double longitude, int characters)
{
  CLocator location(latitude, longitude);
  // The text names the cell holding the given point, so callers pass a cell's centre.
  std::string text = location.GetMaidenheadTextOfLength(characters);
  // Subsquare letters are written small, as operators write them.
  for (std::size_t i = 4; i < text.size() && i < 6; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z')
      text[i] = char(text[i] - 'A' + 'a');
  return text;
}

// --- Projected grids ----------------------------------------------------------

struct CGridLevel
{
  double Spacing; // metres
};
// Coarsest first: 100 km, 10 km and 1 km squares, giving 0, 1 and 2 label digits per axis.
constexpr CGridLevel GridLevels[] = {{100000.0}, {10000.0}, {1000.0}};

// A grid on a projection: its area in metres and in degrees, and the
// transformations, many points at a time, in place.
struct CProjectedGrid
{
  // Grid metres run from 0 to these maxima; VisibleRange clamps to them.
  double MaxEasting;
  double MaxNorthing;
  double SouthLat, NorthLat, WestLon, EastLon; // a box holding the area
  // Degrees (x longitude, y latitude) to metres, or back with inverse.
  std::function<bool(bool inverse, std::vector<double>& x, std::vector<double>& y)> Transform;
  // Clips lines and labels after the inverse transform. A grid whose area is its whole box can
  // answer true everywhere.
  std::function<bool(double latitude, double longitude)> Inside; // within the area
  // An empty text means the point has no square, and then no label is made.
  std::function<std::string(double easting, double northing, double spacing)> Label;
};

struct CGridRange
{
  double MinE = 0.0, MaxE = 0.0, MinN = 0.0, MaxN = 0.0;
};

// The grid metres the view can show: the part of the view inside the area's
// box, sampled and taken to the grid.
bool VisibleRange(const CMapViewport& view, const CProjectedGrid& grid, CGridRange& range)
{
  const CMapLatLon topLeft = view.LatLonAt(0.0, 0.0);
  const CMapLatLon bottomRight = view.LatLonAt(view.Width(), view.Height());
  const double worldWidth = MapWorldSizePx(view.Zoom());
  double west = topLeft.Longitude;
  double east = bottomRight.Longitude;
  if (view.Width() >= worldWidth || east < west)
  {
    // Wraps or spans the seam: a whole-world view of this small area.
    west = -180.0;
    east = 180.0;
  }
  // The view is intersected with the area's box; an empty overlap means there is no grid to draw.
  const double south = std::max(bottomRight.Latitude, grid.SouthLat);
  const double north = std::min(topLeft.Latitude, grid.NorthLat);
  west = std::max(west, grid.WestLon);
  east = std::min(east, grid.EastLon);
  if (south >= north || west >= east)
    return false;
  // A 9 by 9 lattice of 81 points over the overlap, converted in one call.
  constexpr int Samples = 9;
  std::vector<double> xs, ys;
  for (int i = 0; i < Samples; ++i)
    for (int j = 0; j < Samples; ++j)
    {
      xs.push_back(west + (east - west) * i / (Samples - 1));
      ys.push_back(south + (north - south) * j / (Samples - 1));
    }
  if (!grid.Transform(false, xs, ys))
    return false;
  // Non-finite results are skipped. If all of them are, MinE stays near 1e300 and MaxE near
  // -1e300, the final test fails and nothing is drawn.
  range.MinE = range.MinN = 1e300;
  range.MaxE = range.MaxN = -1e300;
  for (std::size_t i = 0; i < xs.size(); ++i)
  {
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
      continue;
    range.MinE = std::min(range.MinE, xs[i]);
    range.MaxE = std::max(range.MaxE, xs[i]);
    range.MinN = std::min(range.MinN, ys[i]);
    range.MaxN = std::max(range.MaxN, ys[i]);
  }
  // The box's edges are sampled, not followed: a margin of one coarse square.
  const double margin = GridLevels[0].Spacing / 2.0;
  range.MinE = std::max(0.0, range.MinE - margin);
  range.MinN = std::max(0.0, range.MinN - margin);
  range.MaxE = std::min(grid.MaxEasting, range.MaxE + margin);
  range.MaxN = std::min(grid.MaxNorthing, range.MaxN + margin);
  return range.MinE < range.MaxE && range.MinN < range.MaxN;
}

// Points sampled along one grid line, then cut where they leave the area.
struct CLineSamples
{
  std::size_t First; // index into the batch
  std::size_t Count;
  // Copied to every piece cut from this line.
  int Weight;
};

void AddLine(std::vector<double>& xs, std::vector<double>& ys, std::vector<CLineSamples>& lines,
             bool alongNorthing, double fixed, double from, double to, double step, int weight)
{
  const std::size_t first = xs.size();
  // At least one step, and the last point is exactly to. From 0 to 250000 with step 100000 there
  // are 3 steps and 4 points, 83333.3 m apart.
  const int samples = std::max(1, int(std::ceil((to - from) / step)));
  for (int i = 0; i <= samples; ++i)
  {
    const double moving = i == samples ? to : from + (to - from) * i / samples;
    xs.push_back(alongNorthing ? fixed : moving);
    ys.push_back(alongNorthing ? moving : fixed);
  }
  lines.push_back({first, xs.size() - first, weight});
}

CMapOverlay ProjectedGridOverlay(const CMapViewport& view, const CProjectedGrid& grid)
{
  CMapOverlay overlay;
  CGridRange range;
  if (!VisibleRange(view, grid, range))
    return overlay;
  const double metresPerPx = view.MetresPerPixel();
  // Samples are MapGridSamplePx apart on screen but never more than 25 km apart, so when zoomed
  // out the lines still follow the projection's curve.
  const double step = std::min(MapGridSamplePx * metresPerPx, GridLevels[0].Spacing / 4.0);

  std::vector<double> xs, ys;
  std::vector<CLineSamples> lines;
  struct CPendingLabel
  {
    std::size_t Index;
    std::string Text;
    bool Centred;
    int Weight;
  };
  std::vector<CPendingLabel> labels;
  // Levels are tried coarsest first, and the first level that is too small or too crowded stops
  // the search. finest is the last level that fits; -1 leaves the batch empty and returns an empty
  // overlay.
  int finest = -1;
  for (int level = 0; level < int(std::size(GridLevels)); ++level)
  {
    const double spacing = GridLevels[level].Spacing;
    const double cellPx = spacing / metresPerPx;
    const double firstE = std::ceil(range.MinE / spacing) * spacing;
    const double firstN = std::ceil(range.MinN / spacing) * spacing;
    const int countE = int(std::floor((range.MaxE - firstE) / spacing)) + 1;
    const int countN = int(std::floor((range.MaxN - firstN) / spacing)) + 1;
    if (cellPx < MapGridMinCellPx || countE + countN > MapGridMaxLinesPerLevel)
      break;
    finest = level;
  }
  for (int level = 0; level <= finest; ++level)
  {
    const double spacing = GridLevels[level].Spacing;
    const double coarser = level > 0 ? GridLevels[level - 1].Spacing : 0.0;
    // The coarsest level drawn gets the largest weight and the finest gets 0.
    const int weight = finest - level;
    const double firstE = std::ceil(range.MinE / spacing) * spacing;
    const double firstN = std::ceil(range.MinN / spacing) * spacing;
    // Lines a coarser level draws already are not drawn again.
    auto drawn = [&](double value) { return coarser > 0.0 && std::fmod(value, coarser) == 0.0; };
    // Each line crosses the whole visible range; clipping to the area comes after the transform.
    for (double e = firstE; e <= range.MaxE; e += spacing)
      if (!drawn(e))
        AddLine(xs, ys, lines, true, e, range.MinN, range.MaxN, std::min(step, spacing * 4.0), weight);
    for (double n = firstN; n <= range.MaxN; n += spacing)
      if (!drawn(n))
        AddLine(xs, ys, lines, false, n, range.MinE, range.MaxE, std::min(step, spacing * 4.0), weight);
    // Labels need cells of MapGridLabelCellPx, but the coarsest level accepts cells half that
    // size.
    if (spacing / metresPerPx < MapGridLabelCellPx && !(level == 0 && spacing / metresPerPx >= MapGridLabelCellPx / 2))
      continue;
    // Labels: the coarsest level's at its squares' centres, the others at their south-west corners.
    const bool centred = level == 0;
    const double shift = centred ? spacing / 2.0 : 0.0;
    // Starting at floor rather than ceil also labels the square that begins left of or below the
    // range.
    for (double e = std::floor(range.MinE / spacing) * spacing; e < range.MaxE; e += spacing)
      for (double n = std::floor(range.MinN / spacing) * spacing; n < range.MaxN; n += spacing)
      {
        // A finer square whose south-west corner is also a coarser square's corner gets no label.
        if (level > 0 && drawn(e) && drawn(n))
          continue;
        std::string text = grid.Label(e, n, spacing);
        if (text.empty())
          continue;
        // Each label adds its anchor to the same batch and keeps its index, so one Transform
        // converts lines and labels together.
        labels.push_back({xs.size(), std::move(text), centred, weight});
        xs.push_back(e + shift);
        ys.push_back(n + shift);
      }
  }
  if (xs.empty())
    return overlay;
  // Converts the whole batch in place from metres to degrees: x becomes longitude and y latitude.
  if (!grid.Transform(true, xs, ys))
  {
    overlay.Problem = "the grid's transformation is missing";
    return overlay;
  }

  // A point counts only if the transform gave finite degrees and the area contains it.
  auto inside = [&](std::size_t i) {
    return std::isfinite(xs[i]) && std::isfinite(ys[i]) && grid.Inside(ys[i], xs[i]);
  };
  auto pixel = [&](double lat, double lon) { return view.PixelOf(lat, lon); };
  // Where the straight piece from a (inside) to b (outside) leaves the area, by halving.
  auto edge = [&](std::size_t a, std::size_t b) {
    double inLat = ys[a], inLon = xs[a], outLat = ys[b], outLon = xs[b];
    if (!std::isfinite(outLat) || !std::isfinite(outLon))
      return pixel(inLat, inLon);
    // Twelve halvings narrow the crossing to 1/4096 of the sample step, along a straight chord in
    // degrees.
    for (int i = 0; i < 12; ++i)
    {
      const double lat = (inLat + outLat) / 2.0, lon = (inLon + outLon) / 2.0;
      if (grid.Inside(lat, lon))
        inLat = lat, inLon = lon;
      else
        outLat = lat, outLon = lon;
    }
    return pixel(inLat, inLon);
  };
  for (const CLineSamples& line : lines)
  {
    CMapLine piece;
    piece.Weight = line.Weight;
    for (std::size_t k = 0; k < line.Count; ++k)
    {
      const std::size_t i = line.First + k;
      const bool in = inside(i);
      // A line that enters from outside starts its piece at the crossing between the previous
      // point and this one.
      if (in && piece.Points.empty() && k > 0)
        piece.Points.push_back(edge(i, i - 1));
      if (in)
        piece.Points.push_back(pixel(ys[i], xs[i]));
      else if (!piece.Points.empty())
      {
        // Leaving closes the piece at its crossing, so each closed piece has at least two points.
        piece.Points.push_back(edge(i - 1, i));
        overlay.Lines.push_back(std::move(piece));
        piece = CMapLine();
        piece.Weight = line.Weight;
      }
    }
    // A piece still open at the line's end needs two points; a lone point is dropped.
    if (piece.Points.size() >= 2)
      overlay.Lines.push_back(std::move(piece));
  }
  // Labels are kept only if their anchor lies inside the area; they are not moved.
  for (CPendingLabel& label : labels)
    if (inside(label.Index))
      overlay.Labels.push_back({std::move(label.Text), pixel(ys[label.Index], xs[label.Index]),
                                label.Centred, label.Weight});
  return overlay;
}

std::string Digits(double metresInSquare, double spacing)
{
  // Digits per axis follow from the spacing: 10000 m gives 1 and 1000 m gives 2. The value is
  // floored with a small tolerance and zero-padded, so 5000 m at 1000 m spacing gives "05".
  const int digits = int(std::lround(std::log10(100000.0 / spacing)));
  std::string text = std::to_string(long(std::floor(metresInSquare / spacing + 1e-6)));
  return std::string(std::size_t(std::max(0, digits - int(text.size()))), '0') + text;
}

const CLocator& GridRecord()
{
  // One CLocator shared by the national grid's conversions and labels.
  static const CLocator record;
  return record;
}

const CProjectedGrid& NationalGrid()
{
  // A box from 49 to 62 N and from 10.5 W to 4.5 E, and 700 km of easting by 1300 km of northing.
  static const CProjectedGrid grid{
      700000.0, 1300000.0, 49.0, 62.0, -10.5, 4.5,
      [](bool inverse, std::vector<double>& x, std::vector<double>& y) {
        const CLocator& record = GridRecord();
        const char noSquare[3] = {};
        for (std::size_t i = 0; i < x.size(); ++i)
        {
          double a = 0.0, b = 0.0;
          if (inverse)
          {
            // The inverse passes metres with no square letters and writes the two results back
            // into y and x, which then hold latitude and longitude.
            record.GridToLatLon(y[i], x[i], noSquare, a, b);
            x[i] = b;
            y[i] = a;
          }
          else
          {
            // Forward: WGS84 degrees go to OSGB36 and then to grid metres, written over the
            // inputs.
            record.Wgs84ToOsgb36(y[i], x[i], a, b);
            Osgb36ToGridMetres(record, a, b, x[i], y[i]);
          }
        }
        return true;
      },
      [](double, double) { return true; },
      [](double easting, double northing, double spacing) -> std::string {
        char letters[3] = {};
        int e = 0, n = 0;
        // Nudging 1 m north and east makes a point on a square's south-west corner resolve to that
        // square.
        GridRecord().GridLettersFromMetres(easting + 1.0, northing + 1.0, letters, e, n);
        if (letters[0] == '\0')
          return {};
        std::string text(letters);
        // Below 100 km, the digits for the position within the letter square follow the letters.
        if (spacing < 100000.0)
          text += Digits(std::fmod(easting, 100000.0), spacing) + Digits(std::fmod(northing, 100000.0), spacing);
        return text;
      }};
  return grid;
}

const CProjectedGrid& IrishGrid()
{
  static const CProjectedGrid grid{
      500000.0, 500000.0, 51.2, 55.6, -11.0, -5.25,
      [](bool inverse, std::vector<double>& x, std::vector<double>& y) {
        return IrishGridTransformPoints(inverse, x, y);
      },
      [](double latitude, double longitude) { return IsInIrelandOrItsWaters(latitude, longitude); },
      [](double easting, double northing, double spacing) -> std::string {
        constexpr char Letters[] = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
        const int column = int(easting / 100000.0);
        // Row 0 is the northernmost 100 km band. Easting 250000 and northing 120000 give column 2,
        // row 3, index 17 and the letter 'S'.
        const int row = 4 - int(northing / 100000.0);
        if (column < 0 || column > 4 || row < 0 || row > 4)
          return {};
        std::string text(1, Letters[row * 5 + column]);
        if (spacing < 100000.0)
          text += Digits(std::fmod(easting, 100000.0), spacing) + Digits(std::fmod(northing, 100000.0), spacing);
        return text;
      }};
  return grid;
}

// --- Great circle -------------------------------------------------------------

constexpr double PathMaxSegmentPx = 48.0;
// Initial pieces along the path. Each is halved while it is longer than PathMaxSegmentPx on
// screen, at most PathMaxDepth times.
constexpr int PathCoarseSamples = 720;
constexpr int PathMaxDepth = 20;
} // namespace

CMapOverlay MaidenheadOverlay(const CMapViewport& view)
{
  CMapOverlay overlay;
  const double worldWidth = MapWorldSizePx(view.Zoom());
  const CMapPixel topLeft = view.WorldPixelAt(0.0, 0.0);
  const double left = topLeft.X, right = topLeft.X + view.Width();
  // Top and bottom are clamped to the world, whose height equals its width, so lines stop at the
  // map's edges.
  const double top = std::max(0.0, topLeft.Y), bottom = std::min(worldWidth, topLeft.Y + view.Height());
  const CMapLatLon north = MapLatLonOfWorldPixel(0.0, top, view.Zoom());
  const CMapLatLon south = MapLatLonOfWorldPixel(0.0, bottom, view.Zoom());

  int finest = -1;
  // Every level whose cell width reaches MapMaidenheadMinCellPx counts. Cells shrink at each
  // level, so finest ends as the deepest such level.
  for (int level = 0; level < MaidenheadCellCount; ++level)
    if (MaidenheadCells[level].LonStep / 360.0 * worldWidth >= MapMaidenheadMinCellPx)
      finest = level;
  for (int level = 0; level <= finest; ++level)
  {
    const CMaidenheadLevel& step = MaidenheadCells[level];
    const int weight = finest - level;
    const double dx = step.LonStep / 360.0 * worldWidth;
    // Column indices count from the world's left edge at -180 and are not wrapped, so a view past
    // the seam gets indices beyond one world.
    const long firstColumn = long(std::ceil(left / dx));
    const long lastColumn = long(std::floor(right / dx));
    // Rows count cells from the south pole. Row lines are placed through MapWorldPixel because
    // Mercator rows are not evenly spaced.
    const long firstRow = long(std::ceil((south.Latitude + 90.0) / step.LatStep));
    const long lastRow = long(std::floor((north.Latitude + 90.0) / step.LatStep));
    // Too many lines stops this level and every finer one.
    if (lastColumn - firstColumn + lastRow - firstRow > 2 * MapGridMaxLinesPerLevel)
      break;
    auto coarser = [&](long index, bool column) {
      if (level == 0)
        return false;
      const CMaidenheadLevel& up = MaidenheadCells[level - 1];
      const double ratio = column ? up.LonStep / step.LonStep : up.LatStep / step.LatStep;
      // A line whose index is a multiple of the ratio belongs to the coarser level. At square
      // level, column 20 is a field line and is skipped.
      return index % long(std::lround(ratio)) == 0;
    };
    for (long c = firstColumn; c <= lastColumn; ++c)
      if (!coarser(c, true))
      {
        const double x = c * dx - left;
        overlay.Lines.push_back({{{x, top - topLeft.Y}, {x, bottom - topLeft.Y}}, weight});
      }
    for (long r = firstRow; r <= lastRow; ++r)
      if (!coarser(r, false))
      {
        const double y = MapWorldPixel(r * step.LatStep - 90.0, 0.0, view.Zoom()).Y - topLeft.Y;
        overlay.Lines.push_back({{{0.0, y}, {double(view.Width()), y}}, weight});
      }
    const double cellPx = dx;
    // The same label rule as the projected grids: cells of MapGridLabelCellPx, or half that at
    // field level.
    if (cellPx < MapGridLabelCellPx && !(level == 0 && cellPx >= MapGridLabelCellPx / 2))
      continue;
    const bool centred = level == 0;
    // Starting one index lower includes the cell that begins left of or below the view.
    for (long c = firstColumn - 1; c <= lastColumn; ++c)
      for (long r = firstRow - 1; r <= lastRow; ++r)
      {
        const double lat = r * step.LatStep - 90.0;
        if (lat < -90.0 || lat >= 90.0)
          continue;
        // remainder maps the cell's west edge into [-180, 180], and exactly 180 is moved to -180.
        double lon = std::remainder(c * step.LonStep - 180.0, 360.0);
        if (lon >= 180.0)
          lon -= 360.0;
        // The text comes from the cell's centre, so each label names its own cell.
        const std::string text =
            MaidenheadLabel(lat + step.LatStep / 2.0, lon + step.LonStep / 2.0, 2 * (level + 1));
        const double x = c * dx - left;
        // Field labels sit at the cell's centre, capped at MapEdgeLatitudeDeg so polar fields stay
        // on the map. Finer labels sit at the south-west corner.
        const double anchorLat = centred ? std::min(lat + step.LatStep / 2.0, MapEdgeLatitudeDeg) : lat;
        const double y = MapWorldPixel(anchorLat, 0.0, view.Zoom()).Y - topLeft.Y;
        overlay.Labels.push_back({text, {centred ? x + dx / 2.0 : x, y}, centred, weight});
      }
  }
  return overlay;
}

CMapOverlay NationalGridOverlay(const CMapViewport& view) { return ProjectedGridOverlay(view, NationalGrid()); }

CMapOverlay IrishGridOverlay(const CMapViewport& view) { return ProjectedGridOverlay(view, IrishGrid()); }

std::vector<CMapLine> GreatCircleLines(const CMapViewport& view, CMapLatLon from, CMapLatLon to,
                                       bool longPath)
{
  const CLocator start(from.Latitude, from.Longitude);
  const CPath path(start, CLocator(to.Latitude, to.Longitude));
  double range = 0.0, bearing = 0.0;
  path.GetRangeAndBearing(range, bearing);
  // The long path leaves on the reverse bearing and covers the rest of the circumference of a
  // sphere of EarthRadius.
  const double length = longPath ? 2.0 * std::numbers::pi * EarthRadius - range : range;
  if (longPath)
    bearing += 180.0;
  const int zoom = view.Zoom();
  const double worldWidth = MapWorldSizePx(zoom);
  auto at = [&](double km) {
    double lat = 0.0, lon = 0.0;
    path.GetDestination(bearing, km, lat, lon);
    return MapWorldPixel(lat, lon, zoom);
  };
  // World pixels, unwrapped so that the line runs on across 180 degrees.
  std::vector<CMapPixel> points;
  const CMapPixel topLeft = view.WorldPixelAt(0.0, 0.0);
  // Each point is moved by whole world widths to lie within half a world of the previous one, so
  // the polyline never jumps back across the seam.
  auto add = [&](CMapPixel p) {
    if (!points.empty())
      p.X += worldWidth * std::round((points.back().X - p.X) / worldWidth);
    points.push_back(p);
  };
  // Halves a piece while it is long on screen and may be in view.
  std::function<void(double, double, CMapPixel, CMapPixel, int)> refine =
      [&](double d0, double d1, CMapPixel p0, CMapPixel p1, int depth) {
        // p1 is first unwrapped against p0, so span measures the piece the short way across the
        // seam.
        p1.X += worldWidth * std::round((p0.X - p1.X) / worldWidth);
        const double span = std::hypot(p1.X - p0.X, p1.Y - p0.Y);
        if (depth < PathMaxDepth && span > PathMaxSegmentPx)
        {
          // Any copy of the piece near the view (its bow is at most a fraction of its length).
          const double margin = span / 4.0 + PathMaxSegmentPx;
          const double minX = std::min(p0.X, p1.X) - margin, maxX = std::max(p0.X, p1.X) + margin;
          const double minY = std::min(p0.Y, p1.Y) - margin, maxY = std::max(p0.Y, p1.Y) + margin;
          // The whole number of worlds that brings the piece's box nearest the view's centre, so
          // the copy tested is the one closest to view.
          const double shift = worldWidth * std::round((topLeft.X + view.Width() / 2.0 - (minX + maxX) / 2.0) / worldWidth);
          const bool near = maxY >= topLeft.Y && minY <= topLeft.Y + view.Height() &&
                            maxX + shift >= topLeft.X &&
                            minX + shift <= topLeft.X + view.Width();
          // A piece out of view is still split while it is longer than an eighth of the world;
          // shorter ones are kept straight.
          if (near || span > worldWidth / 8.0)
          {
            const double mid = (d0 + d1) / 2.0;
            const CMapPixel pm = at(mid);
            refine(d0, mid, p0, pm, depth + 1);
            refine(mid, d1, pm, p1, depth + 1);
            return;
          }
        }
        // A piece adds only its end point; its start was added before it.
        add(p1);
      };
  // 720 pieces of equal distance, each passed to refine, which appends its points in order.
  CMapPixel previous = at(0.0);
  add(previous);
  for (int i = 1; i <= PathCoarseSamples; ++i)
  {
    const double d1 = length * i / PathCoarseSamples;
    const CMapPixel next = at(d1);
    refine(length * (i - 1) / PathCoarseSamples, d1, previous, next, 0);
    previous = next;
  }
  // One copy for every repeat of the world that the line's span meets.
  double minX = points.front().X, maxX = minX;
  for (const CMapPixel& p : points)
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
  std::vector<CMapLine> lines;
  // Copy k shifts the line by k worlds. The range covers every k whose shifted span could meet the
  // view's width.
  const long firstCopy = long(std::floor((topLeft.X - maxX) / worldWidth));
  const long lastCopy = long(std::ceil((topLeft.X + view.Width() - minX) / worldWidth));
  for (long k = firstCopy; k <= lastCopy; ++k)
  {
    const double shift = k * worldWidth - topLeft.X;
    // Copies that miss the view horizontally are dropped; no vertical test is made.
    if (maxX + shift < 0.0 || minX + shift > view.Width())
      continue;
    CMapLine line;
    line.Points.reserve(points.size());
    for (const CMapPixel& p : points)
      line.Points.push_back({p.X + shift, p.Y - topLeft.Y});
    lines.push_back(std::move(line));
  }
  return lines;
}
