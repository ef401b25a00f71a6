/*
 * Paints one map view with Qt in layers: sea, Natural Earth land, raster tiles, borders and
 * coastlines, grid lines, great-circle paths, markers, then labels, scale bar and attribution,
 * each over the ones before. CMapRenderer's CState reads each Natural Earth level's file on first
 * use and keeps it, while Problems is rebuilt on every Draw. Markers and labels share one
 * CLabelPlacer, so markers claim their space first and a label is drawn only where it overlaps
 * nothing already taken. RenderMapImage runs Draw into a new image the size of the view.
 */
#include "map/MapRenderer.h"

#include "map/MapOverlays.h"
#include "map/MapStyle.h"
#include "map/MapTileSource.h"
#include "map/NaturalEarth.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{
// Polygons are cut to the view and this margin before the painter sees them:
// its rasteriser works in fixed point and far-off coordinates overflow it.
constexpr double ClipMarginPx = 8.0;
// Points closer than this to the last one kept add nothing visible.
constexpr double MinPointStepPx = 0.6;

// Sutherland-Hodgman against one edge of the clip box.
template <typename TInside, typename TCross>
void ClipEdge(const QPolygonF& in, QPolygonF& out, TInside inside, TCross cross)
{
  // Cleared because ClipToBox passes its two buffers back and forth between passes.
  out.clear();
  const qsizetype n = in.size();
  for (qsizetype i = 0; i < n; ++i)
  {
    // Each step clips the edge from the previous point to this one, wrapping to the last point
    // when i is 0, so the ring's closing edge is clipped too.
    const QPointF& a = in[(i + n - 1) % n];
    const QPointF& b = in[i];
    const bool ai = inside(a), bi = inside(b);
    // Entering the box adds the crossing then b, leaving adds only the crossing, and an edge
    // wholly outside adds nothing.
    if (bi)
    {
      if (!ai)
        out.append(cross(a, b));
      out.append(b);
    }
    else if (ai)
      out.append(cross(a, b));
  }
}

QPolygonF ClipToBox(const QPolygonF& polygon, const QRectF& box)
{
  // The four passes alternate between a and b, left, right, top, then bottom, so the last one
  // leaves the result in a.
  QPolygonF a = polygon, b;
  // Called only for an edge with one end on each side of the line, so its two x values differ and
  // the division is never by zero.
  auto atX = [](const QPointF& p, const QPointF& q, double x) {
    return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
  };
  auto atY = [](const QPointF& p, const QPointF& q, double y) {
    return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y);
  };
  ClipEdge(a, b, [&](const QPointF& p) { return p.x() >= box.left(); },
           [&](const QPointF& p, const QPointF& q) { return atX(p, q, box.left()); });
  ClipEdge(b, a, [&](const QPointF& p) { return p.x() <= box.right(); },
           [&](const QPointF& p, const QPointF& q) { return atX(p, q, box.right()); });
  ClipEdge(a, b, [&](const QPointF& p) { return p.y() >= box.top(); },
           [&](const QPointF& p, const QPointF& q) { return atY(p, q, box.top()); });
  ClipEdge(b, a, [&](const QPointF& p) { return p.y() <= box.bottom(); },
           [&](const QPointF& p, const QPointF& q) { return atY(p, q, box.bottom()); });
  return a;
}

// The rings in view, on every copy of the world the view shows, as one path.
QPainterPath RingsInView(const std::vector<CMapRing>& rings, const CMapViewport& view)
{
  QPainterPath path;
  // Odd-even fill leaves a ring lying inside another unfilled, whatever the direction of its
  // points.
  path.setFillRule(Qt::OddEvenFill);
  const double world = MapWorldSizePx(view.Zoom());
  const CMapPixel topLeft = view.WorldPixelAt(0.0, 0.0);
  const double w = view.Width(), h = view.Height();
  const QRectF box(-ClipMarginPx, -ClipMarginPx, w + 2 * ClipMarginPx, h + 2 * ClipMarginPx);
  // Copies are counted in world widths from x 0; a 512 px world seen from x -100 across 700 px
  // gives copies -1 to 1, floor(-100/512) to floor(600/512).
  const long firstCopy = long(std::floor(topLeft.X / world));
  const long lastCopy = long(std::floor((topLeft.X + w) / world));
  QPolygonF polygon;
  for (long k = firstCopy; k <= lastCopy; ++k)
  {
    const double ox = k * world - topLeft.X, oy = -topLeft.Y;
    for (const CMapRing& ring : rings)
    {
      // Ring bounds, kept as fractions of the world like the points, reject rings wholly outside
      // the box before any point is projected.
      if (ring.MaxX * world + ox < box.left() || ring.MinX * world + ox > box.right() ||
          ring.MaxY * world + oy < box.top() || ring.MinY * world + oy > box.bottom())
        continue;
      polygon.clear();
      // A far-off start makes sure the first point is always kept.
      QPointF last(1e300, 1e300);
      bool outside = false;
      for (const CMapPixel& p : ring.Points)
      {
        const QPointF q(p.X * world + ox, p.Y * world + oy);
        if (std::abs(q.x() - last.x()) + std::abs(q.y() - last.y()) < MinPointStepPx)
          continue;
        // Only rings with a kept point outside the box are clipped; the rest go in as they are.
        outside = outside || !box.contains(q);
        polygon.append(q);
        last = q;
      }
      // Fewer than three kept points enclose nothing, which also drops rings too small to see at
      // this zoom.
      if (polygon.size() < 3)
        continue;
      path.addPolygon(outside ? ClipToBox(polygon, box) : polygon);
      path.closeSubpath();
    }
  }
  return path;
}

QPolygonF Polyline(const CMapLine& line)
{
  QPolygonF polygon;
  polygon.reserve(qsizetype(line.Points.size()));
  for (const CMapPixel& p : line.Points)
    polygon.append(QPointF(p.X, p.Y));
  return polygon;
}

// Labels are placed first come, first served: one that would cover another is left out.
class CLabelPlacer
{
public:
  bool Free(const QRectF& box) const
  {
    for (const QRectF& taken : Taken)
      if (taken.intersects(box))
        return false;
    return true;
  }
  void Take(const QRectF& box) { Taken.push_back(box); }

private:
  std::vector<QRectF> Taken;
};

struct CScaleBar
{
  double Metres = 0.0;
  double Px = 0.0;
  std::string Text;
};

// The longest round length (1, 2 or 5 times a power of ten) that fits the bar.
CScaleBar ScaleBarFor(double metresPerPx)
{
  CScaleBar bar;
  // For a longest allowed length of 370 m, power is 100; 5 × 100 exceeds it and 2 × 100 fits, so
  // the bar is 200 m long, 200 / metresPerPx pixels.
  const double most = metresPerPx * MapScaleBarMaxPx;
  // A zero, negative, NaN or infinite scale leaves Px at 0, and Draw then skips the bar.
  if (!(most > 0.0) || !std::isfinite(most))
    return bar;
  const double power = std::pow(10.0, std::floor(std::log10(most)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= most)
    {
      bar.Metres = step * power;
      break;
    }
  bar.Px = bar.Metres / metresPerPx;
  // Lengths of 1000 m and up read in kilometres, so 2000 m reads "2 km".
  const bool km = bar.Metres >= 1000.0;
  const double value = km ? bar.Metres / 1000.0 : bar.Metres;
  bar.Text = std::to_string(std::llround(value)) + (km ? " km" : " m");
  return bar;
}
} // namespace

struct CMapRenderer::CState
{
  std::string Folder;
  // One slot per Natural Earth level, empty until first wanted; a file that failed stays in its
  // slot with its Problem, so it is not read again.
  std::array<std::optional<CNaturalEarth>, std::size(NaturalEarthLevels)> Earth;
  std::vector<std::string> Problems;

  // The finest file that reads at or below the level the zoom wants.
  const CNaturalEarth* EarthFor(int zoom)
  {
    // Tries the level the zoom wants and then each lower one; a failure adds a problem and moves
    // down, and nullptr comes back only when every level fails.
    for (int level = NaturalEarthLevelFor(zoom); level >= 0; --level)
    {
      std::optional<CNaturalEarth>& earth = Earth[std::size_t(level)];
      if (!earth)
        earth = ReadNaturalEarth(Folder + "/" + NaturalEarthLevels[level].FileName);
      if (earth->Problem.empty())
        return &*earth;
      // Added on each call, since Draw clears Problems before asking.
      Problems.push_back("Natural Earth: " + earth->Problem);
    }
    return nullptr;
  }
};

CMapRenderer::CMapRenderer(std::string naturalEarthFolder) : State(new CState)
{
  State->Folder = std::move(naturalEarthFolder);
}

CMapRenderer::~CMapRenderer() { delete State; }

const std::vector<std::string>& CMapRenderer::Problems() const { return State->Problems; }

void CMapRenderer::Draw(QPainter& painter, const CMapViewport& view, const CMapScene& scene,
                        const CMapRasters& rasters)
{
  // Problems describe this draw alone.
  State->Problems.clear();
  const CMapLayers& layers = scene.Layers;
  const double w = view.Width(), h = view.Height();
  // Every state change below, the clip, pens, brushes and font, is undone by the restore at the
  // end, so the caller's painter comes back as given.
  painter.save();
  painter.setClipRect(QRectF(0, 0, w, h));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(QRectF(0, 0, w, h), MapSeaColour);

  // Land first, then the rasters over it, then the outlines over those.
  const CNaturalEarth* earth = layers.Has(EMapLayer::Land) ? State->EarthFor(view.Zoom()) : nullptr;
  QPainterPath land;
  if (earth)
  {
    // The land path is kept to stroke the coastline after the rasters.
    land = RingsInView(earth->Land, view);
    painter.fillPath(land, MapLandColour);
  }

  const struct
  {
    EMapLayer Layer;
    CMapTileSource* Source;
    const char* Name;
  } rasterLayers[] = {{EMapLayer::Online, rasters.Online, "online tiles"},
                      {EMapLayer::MbTiles, rasters.MbTiles, "MBTiles"},
                      {EMapLayer::Relief, rasters.Relief, "relief"}};
  // Drawn in array order, so relief lies over MBTiles, which lie over online tiles; a missing or
  // null tile leaves its square showing what is beneath.
  for (const auto& raster : rasterLayers)
  {
    if (!raster.Source || !layers.Has(raster.Layer))
      continue;
    for (const CMapTileSpot& spot : view.VisibleTiles())
      if (const std::optional<QImage> tile = raster.Source->Tile(spot); tile && !tile->isNull())
        painter.drawImage(QRectF(spot.Left, spot.Top, MapTileSizePx, MapTileSizePx), *tile);
    if (std::string problem = raster.Source->Problem(); !problem.empty())
      State->Problems.push_back(std::string(raster.Name) + ": " + problem);
  }

  if (earth)
  {
    // No brush, so the paths below are only stroked and the rasters under them stay visible.
    painter.setBrush(Qt::NoBrush);
    QPen border(MapBorderColour, MapBorderWidthPx);
    painter.setPen(border);
    painter.drawPath(RingsInView(earth->Countries, view));
    painter.setPen(QPen(MapCoastColour, MapCoastWidthPx));
    painter.drawPath(land);
  }

  // Grids: lines now, labels with the others at the end.
  struct CGridStyle
  {
    EMapLayer Layer;
    CMapOverlay (*Make)(const CMapViewport&);
    QColor Colour;
    const char* Name;
  };
  const CGridStyle grids[] = {{EMapLayer::Maidenhead, MaidenheadOverlay, MapMaidenheadColour, "Maidenhead"},
                              {EMapLayer::NationalGrid, NationalGridOverlay, MapNationalGridColour, "National Grid"},
                              {EMapLayer::IrishGrid, IrishGridOverlay, MapIrishGridColour, "Irish Grid"}};
  // Each overlay is kept with its colour so its labels can be placed after the markers claim their
  // room.
  std::vector<std::pair<CMapOverlay, QColor>> overlays;
  for (const CGridStyle& grid : grids)
  {
    if (!layers.Has(grid.Layer))
      continue;
    CMapOverlay overlay = grid.Make(view);
    if (!overlay.Problem.empty())
      State->Problems.push_back(std::string(grid.Name) + ": " + overlay.Problem);
    for (const CMapLine& line : overlay.Lines)
    {
      QColor colour = grid.Colour;
      // Coarser levels draw more opaque and wider: weight 2 adds twice MapGridWeightAlpha to the
      // finest level's alpha, capped at 255.
      colour.setAlpha(std::min(255, MapFinestGridAlpha + MapGridWeightAlpha * line.Weight));
      painter.setPen(QPen(colour, MapGridWidthPx + MapGridWeightWidthPx * line.Weight));
      painter.drawPolyline(Polyline(line));
    }
    overlays.emplace_back(std::move(overlay), grid.Colour);
  }

  // The path under the markers.
  if (scene.Home && scene.Location)
  {
    // The long path is drawn first so the short one lies over it where they meet.
    if (layers.Has(EMapLayer::LongPath))
    {
      QPen pen(MapLongPathColour, MapPathWidthPx, Qt::DashLine);
      painter.setPen(pen);
      for (const CMapLine& line : GreatCircleLines(view, *scene.Home, *scene.Location, true))
        painter.drawPolyline(Polyline(line));
    }
    if (layers.Has(EMapLayer::Path))
    {
      painter.setPen(QPen(MapPathColour, MapPathWidthPx));
      for (const CMapLine& line : GreatCircleLines(view, *scene.Home, *scene.Location, false))
        painter.drawPolyline(Polyline(line));
    }
  }

  QFont font = painter.font();
  font.setFamily(MapFontFamily);
  font.setPixelSize(MapLabelPx);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  CLabelPlacer placer;
  auto drawLabel = [&](const QString& text, const QRectF& box, const QColor& colour) {
    painter.fillRect(box, MapLabelBackColour);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
  };
  // Allows a marker's size past each edge, so a marker only partly in view is still drawn.
  auto inView = [&](const CMapPixel& p) { return p.X >= -MapMarkerPx && p.Y >= -MapMarkerPx && p.X <= w + MapMarkerPx && p.Y <= h + MapMarkerPx; };

  // Markers: sites, then Home and the location above them.
  std::vector<std::pair<CMapPixel, const CMapSite*>> sitesInView;
  if (layers.Has(EMapLayer::Sites))
  {
    painter.setPen(QPen(MapSiteEdgeColour, 1.0));
    painter.setBrush(MapSiteColour);
    for (const CMapSite& site : scene.Sites)
    {
      const CMapPixel p = view.PixelOf(site.Latitude, site.Longitude);
      if (!inView(p))
        continue;
      painter.drawEllipse(QPointF(p.X, p.Y), MapSiteRadiusPx, MapSiteRadiusPx);
      sitesInView.emplace_back(p, &site);
      // Each dot's square is claimed so no label covers a site.
      placer.Take(QRectF(p.X - MapSiteRadiusPx, p.Y - MapSiteRadiusPx, 2 * MapSiteRadiusPx, 2 * MapSiteRadiusPx));
    }
  }
  // The Home and location markers show only with the Path layer.
  if (scene.Home && layers.Has(EMapLayer::Path))
  {
    const CMapPixel p = view.PixelOf(scene.Home->Latitude, scene.Home->Longitude);
    const double r = MapMarkerPx / 2.0;
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(MapHomeColour);
    painter.drawRect(QRectF(p.X - r, p.Y - r, 2 * r, 2 * r));
    placer.Take(QRectF(p.X - r, p.Y - r, 2 * r, 2 * r));
  }
  if (scene.Location && layers.Has(EMapLayer::Path))
  {
    const CMapPixel p = view.PixelOf(scene.Location->Latitude, scene.Location->Longitude);
    const double r = MapMarkerPx / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4.0));
    painter.drawEllipse(QPointF(p.X, p.Y), r, r);
    painter.setPen(QPen(MapLocationColour, 2.0));
    painter.drawEllipse(QPointF(p.X, p.Y), r, r);
    painter.drawLine(QPointF(p.X - r - 4, p.Y), QPointF(p.X - r + 3, p.Y));
    painter.drawLine(QPointF(p.X + r - 3, p.Y), QPointF(p.X + r + 4, p.Y));
    painter.drawLine(QPointF(p.X, p.Y - r - 4), QPointF(p.X, p.Y - r + 3));
    painter.drawLine(QPointF(p.X, p.Y + r - 3), QPointF(p.X, p.Y + r + 4));
    // Claims the crosshair's whole extent, its ticks reaching r + 4 from the centre.
    placer.Take(QRectF(p.X - r - 4, p.Y - r - 4, 2 * r + 8, 2 * r + 8));
  }

  // Labels: the sites' names first, then the grids' from the coarsest level.
  const double pad = MapLabelPadPx;
  for (const auto& [p, site] : sitesInView)
  {
    const QString text = QString::fromStdString(site->Name);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * pad, metrics.height());
    const double gap = MapSiteRadiusPx + 2.0;
    // Tries right, left, above and below the dot in that order; the first free box is used, and a
    // name with none free is left out.
    const QPointF corners[] = {{p.X + gap, p.Y - size.height() / 2}, {p.X - gap - size.width(), p.Y - size.height() / 2},
                               {p.X - size.width() / 2, p.Y - gap - size.height()}, {p.X - size.width() / 2, p.Y + gap}};
    for (const QPointF& corner : corners)
      if (const QRectF box(corner, size); placer.Free(box))
      {
        placer.Take(box);
        drawLabel(text, box, MapSiteTextColour);
        break;
      }
  }
  // Coarser levels' labels claim room before finer ones, so at a crowded zoom the finer labels are
  // the ones left out.
  for (int weight = 3; weight >= 0; --weight)
    for (const auto& [overlay, colour] : overlays)
      for (const CMapLabel& label : overlay.Labels)
      {
        if (label.Weight != weight || !inView(label.At))
          continue;
        const QString text = QString::fromStdString(label.Text);
        const QSizeF size(metrics.horizontalAdvance(text) + 2 * pad, metrics.height());
        const QPointF corner = label.Centred ? QPointF(label.At.X - size.width() / 2, label.At.Y - size.height() / 2)
                                             : QPointF(label.At.X + 2.0, label.At.Y - 2.0 - size.height());
        // Unlike site names, a grid label must fit wholly inside the view.
        if (const QRectF box(corner, size); box.left() >= 0 && box.top() >= 0 && box.right() <= w && box.bottom() <= h && placer.Free(box))
        {
          placer.Take(box);
          drawLabel(text, box, colour.darker(130));
        }
      }

  // Scale bar at the bottom left, attribution at the bottom right.
  const CScaleBar bar = ScaleBarFor(view.MetresPerPixel());
  if (bar.Px > 0.0)
  {
    const QString text = QString::fromStdString(bar.Text);
    const double x = MapEdgePadPx, y = h - MapEdgePadPx;
    // The backing box is as wide as the bar or its text, whichever is longer.
    const QRectF back(x - pad, y - metrics.height() - 8.0, std::max(bar.Px, metrics.horizontalAdvance(text)) + 2 * pad, metrics.height() + 8.0 + pad);
    painter.fillRect(back, MapLabelBackColour);
    painter.setPen(QPen(MapScaleBarColour, 2.0));
    painter.drawLine(QPointF(x, y - 4.0), QPointF(x + bar.Px, y - 4.0));
    painter.drawLine(QPointF(x, y - 8.0), QPointF(x, y));
    painter.drawLine(QPointF(x + bar.Px, y - 8.0), QPointF(x + bar.Px, y));
    painter.drawText(QRectF(x, y - 8.0 - metrics.height(), bar.Px, metrics.height()), Qt::AlignLeft | Qt::AlignBottom, text);
  }
  std::string attribution = earth ? MapNaturalEarthAttribution : "";
  if (rasters.Online && layers.Has(EMapLayer::Online))
    if (const std::string online = rasters.Online->Attribution(); !online.empty())
      attribution = online + (attribution.empty() ? "" : " | " + attribution);
  if (!attribution.empty())
  {
    const QString text = QString::fromStdString(attribution);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * pad, metrics.height());
    const QRectF box(QPointF(w - size.width(), h - size.height()), size);
    drawLabel(text, box, MapAttributionColour);
  }
  painter.restore();
}

QImage RenderMapImage(CMapRenderer& renderer, const CMapViewport& view, const CMapScene& scene,
                      const CMapRasters& rasters)
{
  QImage image(view.Width(), view.Height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.Draw(painter, view, scene, rasters);
  // Ends painting before the image is returned.
  painter.end();
  return image;
}
