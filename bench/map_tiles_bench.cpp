// The map's raster tiles: one shaded relief tile made from the sample
// terrain (GTOPO30 demo tile and the SRTM sample), with the terrain readers
// already open (a map tile not yet in memory while the view moves about) and
// from a cold start (the first tile of a folder); heights on a grid every 4
// pixels (what the map uses) and at every pixel, for comparison. Then an
// MBTiles tile read and decoded.
#include "map/MapProjection.h"
#include "map/MapTileImage.h"
#include "map/MapTileWorker.h"
#include "map/MbTiles.h"
#include "map/ReliefTiles.h"
#include "terrain/TerrainSources.h"

#include <QBuffer>
#include <QImage>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace
{
struct CPlace
{
  double Latitude, Longitude;
  int Zoom;
};

// Vancouver Island in the GTOPO30 demo tile; the Jacksboro fault in the SRTM sample.
constexpr CPlace Places[] = {{49.5, -125.0, 8}, {36.6, -84.25, 11}};

CMapTileKey TileAt(const CPlace& place)
{
  const CMapPixel pixel = MapWorldPixel(place.Latitude, place.Longitude, place.Zoom);
  return {place.Zoom, int(pixel.X / MapTileSizePx), int(pixel.Y / MapTileSizePx)};
}

// Args: place, pixels between height lookups.
void BM_ReliefTileWarm(benchmark::State& state)
{
  const CMapTileKey key = TileAt(Places[state.range(0)]);
  CTerrainSources terrain(VORLANE_DATA_DIR);
  if (!MakeReliefTile(terrain, key.Z, key.X, key.Y, int(state.range(1))))
    throw std::runtime_error("no relief in the benchmark's tile");
  for (auto _ : state)
    benchmark::DoNotOptimize(MakeReliefTile(terrain, key.Z, key.X, key.Y, int(state.range(1))));
}
BENCHMARK(BM_ReliefTileWarm)->ArgsProduct({{0, 1}, {ReliefSampleStepPx, 1}})->Unit(benchmark::kMillisecond);

void BM_ReliefTileCold(benchmark::State& state)
{
  const CMapTileKey key = TileAt(Places[state.range(0)]);
  for (auto _ : state)
  {
    CTerrainSources terrain(VORLANE_DATA_DIR);
    benchmark::DoNotOptimize(MakeReliefTile(terrain, key.Z, key.X, key.Y));
  }
}
BENCHMARK(BM_ReliefTileCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MbTilesTile(benchmark::State& state)
{
  char pattern[] = "/tmp/vorlane-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    throw std::runtime_error("no scratch folder");
  const std::string path = std::string(pattern) + "/bench.mbtiles";
  QImage image(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
               "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (10, ?, ?, ?)", -1, &insert, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y)
    {
      sqlite3_bind_int(insert, 1, x);
      sqlite3_bind_int(insert, 2, y);
      sqlite3_bind_blob(insert, 3, png.constData(), int(png.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);
  sqlite3_close(db);

  std::string problem;
  auto file = CMbTilesFile::Open(path, problem);
  if (!file)
    throw std::runtime_error(problem);
  int i = 0;
  for (auto _ : state)
  {
    ++i;
    benchmark::DoNotOptimize(file->Tile(10, i % 32, (i / 32) % 32, problem));
  }
  file.reset();
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_MbTilesTile)->Unit(benchmark::kMicrosecond);
} // namespace
