// One full redraw of a 1280x800 map with every layer and overlay on: Britain
// and Ireland at zoom 6 (both grids' 100 km squares), a county at zoom 10
// (1 km lines, the finest coastline), and the sample terrain's corner of
// Vancouver Island at zoom 8 with its relief, the sites and a path. "Warm":
// the relief of the view is in memory and Natural Earth is read (what a
// repaint or a drag costs); "cold": a new renderer and new tile sources, so
// the Natural Earth file is read and every relief tile of the view computed.
#include "map/MapRasterSources.h"
#include "map/MapRenderer.h"
#include "map/NaturalEarth.h"
#include "sites/SiteReader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
const std::string DataDir = VORLANE_DATA_DIR;
constexpr int Width = 1280;
constexpr int Height = 800;
constexpr std::chrono::seconds TileWait{300};

void EnsureApp()
{
  if (QGuiApplication::instance())
    return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_map";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

struct CBenchView
{
  CMapLatLon Centre;
  int Zoom;
  CMapLatLon Home, Location;
};

const CBenchView Views[] = {
    {{54.0, -4.5}, 6, {51.5, -0.12}, {53.35, -6.26}},    // Britain and Ireland
    {{51.25, 0.6}, 10, {51.5, -0.12}, {51.13, 1.3}},     // Kent
    {{49.3, -124.0}, 8, {49.28, -123.12}, {48.5, -124.5}}, // Vancouver Island
};

CMapScene EverythingOn(const CBenchView& place)
{
  CMapScene scene;
  for (const CMapLayerRow& row : MapLayerTable)
    scene.Layers.Set(row.Layer, true);
  scene.Home = place.Home;
  scene.Location = place.Location;
  const CSiteFileRead read = ReadSiteFile(DataDir + "/sites.dat");
  for (const CPoint& site : read.Sites)
    scene.Sites.push_back({site.GetName(), site.GetLocation().GetLatitude(), site.GetLocation().GetLongitude()});
  return scene;
}

CMapRasterOptions Terrain()
{
  CMapRasterOptions options;
  options.Folder = DataDir;
  return options;
}

void BM_MapRedrawWarm(benchmark::State& state)
{
  EnsureApp();
  const CBenchView& place = Views[state.range(0)];
  const CMapViewport view(place.Centre.Latitude, place.Centre.Longitude, place.Zoom, Width, Height);
  const CMapScene scene = EverythingOn(place);
  CMapRenderer renderer(DataDir + "/naturalearth");
  CMapRasterSources sources(Terrain());
  QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&image);
    renderer.Draw(painter, view, scene, sources.Rasters());
  }
  sources.WaitForPending(TileWait);
  for (auto _ : state)
  {
    QPainter painter(&image);
    renderer.Draw(painter, view, scene, sources.Rasters());
  }
  benchmark::DoNotOptimize(image.constBits());
  state.counters["problems"] = double(renderer.Problems().size());
}
BENCHMARK(BM_MapRedrawWarm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MapRedrawCold(benchmark::State& state)
{
  EnsureApp();
  const CBenchView& place = Views[state.range(0)];
  const CMapViewport view(place.Centre.Latitude, place.Centre.Longitude, place.Zoom, Width, Height);
  const CMapScene scene = EverythingOn(place);
  QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state)
  {
    CMapRenderer renderer(DataDir + "/naturalearth");
    CMapRasterSources sources(Terrain());
    image = RenderMapImage(renderer, view, scene, sources.Rasters());
    sources.WaitForPending(TileWait);
    image = RenderMapImage(renderer, view, scene, sources.Rasters());
  }
  benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_MapRedrawCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
