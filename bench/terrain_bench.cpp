// Terrain heights. First one window request's terrain work: make the reader
// (which probes all 35 tiles), ask for an interpolated height, destroy it;
// tiles are full GTOPO30 size but sparse, since only four grid points are
// ever read. Then heights for many points (further down).
#include "ManyTiles.h"
#include "convert/Conversion.h"
#include "terrain/CachedGTOPO30.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace
{

constexpr double Latitude = 49.0;   // degrees, inside W140N90
constexpr double Longitude = -123.0;

void WriteTile(const std::filesystem::path& dir, const CTileInfo& tile)
{
  constexpr double Spacing = 1.0 / 120.0; // 30 arc-seconds
  const int rows = static_cast<int>((tile.LatMax - tile.LatMin) / Spacing + 0.5);
  const int cols = static_cast<int>((tile.LonMax - tile.LonMin) / Spacing + 0.5);
  std::ofstream header(dir / (std::string(tile.Name) + ".HDR"));
  header.precision(17);
  header << "BYTEORDER M\nLAYOUT BIL\nNROWS " << rows << "\nNCOLS " << cols
         << "\nNBANDS 1\nNBITS 16\nBANDROWBYTES " << 2 * cols << "\nTOTALROWBYTES "
         << 2 * cols << "\nBANDGAPBYTES 0\nNODATA -9999\nULXMAP "
         << tile.LonMin + Spacing / 2 << "\nULYMAP " << tile.LatMax - Spacing / 2
         << "\nXDIM " << Spacing << "\nYDIM " << Spacing << "\n";
  const auto grid = dir / (std::string(tile.Name) + ".DEM");
  std::ofstream(grid).close();
  std::filesystem::resize_file(grid, static_cast<std::uintmax_t>(rows) * cols * 2);
}

struct CFolders
{
  std::filesystem::path Root;
  std::string None, One, All;

  CFolders()
  {
    std::string pattern =
      (std::filesystem::temp_directory_path() / "vorlane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    Root = pattern;
    for (const char* name : {"none", "one", "all"})
      std::filesystem::create_directory(Root / name);
    None = (Root / "none").string();
    One = (Root / "one").string();
    All = (Root / "all").string();
    WriteTile(One, TileCatalogue[4]); // W140N90
    for (const CTileInfo& tile : TileCatalogue)
      WriteTile(All, tile);
  }
  ~CFolders() { std::filesystem::remove_all(Root); }
};

const CFolders& Folders()
{
  static const CFolders folders;
  return folders;
}

void Request(benchmark::State& state, const std::string& dir, int expected)
{
  for (auto _ : state)
  {
    CGTOPO30 reader(dir);
    const int height = reader.GetHeight(Latitude, Longitude, true);
    if (height != expected)
    {
      state.SkipWithError("unexpected height");
      break;
    }
    benchmark::DoNotOptimize(height);
  }
}

void NoTiles(benchmark::State& state) { Request(state, Folders().None, NoHeight); }
void OneTile(benchmark::State& state) { Request(state, Folders().One, 0); }
void AllTiles(benchmark::State& state) { Request(state, Folders().All, 0); }

} // namespace

BENCHMARK(NoTiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllTiles)->Unit(benchmark::kMicrosecond);

// Heights for many points, as vorlane-cli and path profiles ask for them: one
// reader, 100,000 random points per iteration, with interpolation. The tiles
// are a 600 x 600 GTOPO30-style tile (W140N90, 30 arc-second grid over
// 45-50 N, 125-120 W) and a 3 arc-second SRTM tile (N49W123.hgt). With
// VORLANE_BENCH_TILES set, tiles and points are written to that folder and
// kept, so that bench/compare-terrain.sh can time gdallocationinfo on them.
namespace
{

constexpr int BulkPoints = 100000;
constexpr int GtopoSize = 600;           // posts a side
constexpr double GtopoSpacing = 1.0 / 120.0;
constexpr double GtopoNorth = 50.0;      // degrees, outer edges of the grid
constexpr double GtopoWest = -125.0;
constexpr int SrtmSize = 1201;
constexpr int SrtmSouth = 49;
constexpr int SrtmWest = -123;

// Smooth hills in metres, never sea.
int Hills(double lat, double lon)
{
  return static_cast<int>(1000.0 + 600.0 * std::sin(lat * 7.0) * std::cos(lon * 5.0) +
                          200.0 * std::sin(lat * 31.0 + lon * 17.0));
}

void PutBigEndian(std::vector<char>& bytes, int value)
{
  const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  bytes.push_back(static_cast<char>(v >> 8));
  bytes.push_back(static_cast<char>(v & 0xFF));
}

using CPoints = std::vector<std::pair<double, double>>;

CPoints RandomPoints(double south, double north, double west, double east, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(south, north);
  std::uniform_real_distribution<double> lon(west, east);
  CPoints points(BulkPoints);
  for (auto& p : points)
    p = {lat(random), lon(random)};
  return points;
}

void WritePoints(const std::filesystem::path& path, const CPoints& points)
{
  // Longitude first, as gdallocationinfo -wgs84 reads them.
  std::ofstream out(path);
  out.precision(10);
  for (const auto& [lat, lon] : points)
    out << lon << ' ' << lat << '\n';
}

struct CBulkTiles
{
  std::filesystem::path Root;
  bool Keep = false;
  std::string Gtopo, Srtm;
  CPoints GtopoPoints, SrtmPoints;

  CBulkTiles()
  {
    if (const char* keep = std::getenv("VORLANE_BENCH_TILES"); keep != nullptr && *keep != '\0')
    {
      Root = keep;
      Keep = true;
      std::filesystem::create_directories(Root);
    }
    else
    {
      std::string pattern =
        (std::filesystem::temp_directory_path() / "vorlane-bulk-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
      Root = pattern;
    }
    Gtopo = (Root / "gtopo30").string();
    Srtm = (Root / "srtm").string();
    std::filesystem::create_directories(Gtopo);
    std::filesystem::create_directories(Srtm);

    std::ofstream header(Root / "gtopo30" / "W140N90.HDR");
    header.precision(17);
    header << "BYTEORDER M\nLAYOUT BIL\nNROWS " << GtopoSize << "\nNCOLS " << GtopoSize
           << "\nNBANDS 1\nNBITS 16\nBANDROWBYTES " << 2 * GtopoSize << "\nTOTALROWBYTES "
           << 2 * GtopoSize << "\nBANDGAPBYTES 0\nNODATA -9999\nULXMAP "
           << GtopoWest + GtopoSpacing / 2 << "\nULYMAP " << GtopoNorth - GtopoSpacing / 2
           << "\nXDIM " << GtopoSpacing << "\nYDIM " << GtopoSpacing << "\n";
    std::vector<char> bytes;
    for (int r = 0; r < GtopoSize; ++r)
      for (int c = 0; c < GtopoSize; ++c)
        PutBigEndian(bytes, Hills(GtopoNorth - (r + 0.5) * GtopoSpacing,
                                  GtopoWest + (c + 0.5) * GtopoSpacing));
    std::ofstream(Root / "gtopo30" / "W140N90.DEM", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    bytes.clear();
    for (int r = 0; r < SrtmSize; ++r)
      for (int c = 0; c < SrtmSize; ++c)
        PutBigEndian(bytes, Hills(SrtmSouth + 1.0 - static_cast<double>(r) / (SrtmSize - 1),
                                  SrtmWest + static_cast<double>(c) / (SrtmSize - 1)));
    std::ofstream(Root / "srtm" / "N49W123.hgt", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const double gtopoSouth = GtopoNorth - GtopoSize * GtopoSpacing;
    const double gtopoEast = GtopoWest + GtopoSize * GtopoSpacing;
    GtopoPoints = RandomPoints(gtopoSouth, GtopoNorth, GtopoWest, gtopoEast, 1);
    SrtmPoints = RandomPoints(SrtmSouth, SrtmSouth + 1.0, SrtmWest, SrtmWest + 1.0, 2);
    if (Keep)
    {
      WritePoints(Root / "gtopo30_points.txt", GtopoPoints);
      WritePoints(Root / "srtm_points.txt", SrtmPoints);
    }
  }
  ~CBulkTiles()
  {
    if (!Keep)
      std::filesystem::remove_all(Root);
  }
};

const CBulkTiles& Bulk()
{
  static const CBulkTiles tiles;
  return tiles;
}

template <typename Height>
void RunBulk(benchmark::State& state, const CPoints& points, Height&& height)
{
  long long sum = 0;
  for (auto _ : state)
    for (const auto& [lat, lon] : points)
      sum += height(lat, lon);
  benchmark::DoNotOptimize(sum);
  // 1000 m +- 800 m hills: a mean far outside means the wrong tile was read.
  const double mean = static_cast<double>(sum) / (static_cast<double>(points.size()) * state.iterations());
  if (mean < 200.0 || mean > 1800.0)
    state.SkipWithError("heights are not the tile's");
  state.SetItemsProcessed(static_cast<long long>(points.size()) * state.iterations());
}

void BulkGtopo30Plain(benchmark::State& state)
{
  CGTOPO30 reader(Bulk().Gtopo);
  RunBulk(state, Bulk().GtopoPoints, [&](double lat, double lon) { return reader.GetHeight(lat, lon, true); });
}

void BulkGtopo30Cached(benchmark::State& state)
{
  CCachedGTOPO30 reader(Bulk().Gtopo);
  RunBulk(state, Bulk().GtopoPoints, [&](double lat, double lon) { return reader.GetHeight(lat, lon, true); });
}

void BulkGtopo30Sources(benchmark::State& state)
{
  CTerrainSources sources(Bulk().Gtopo);
  RunBulk(state, Bulk().GtopoPoints, [&](double lat, double lon) { return sources.GetHeight(lat, lon).Height; });
}

void BulkSrtmSources(benchmark::State& state)
{
  CTerrainSources sources(Bulk().Srtm);
  RunBulk(state, Bulk().SrtmPoints, [&](double lat, double lon) { return sources.GetHeight(lat, lon).Height; });
}

void BulkSrtmPerRequest(benchmark::State& state)
{
  CTerrainSources sources(Bulk().Srtm, ETerrainReading::PerRequest);
  RunBulk(state, Bulk().SrtmPoints, [&](double lat, double lon) { return sources.GetHeight(lat, lon).Height; });
}

// The window's way for a fine tile: a fresh object per request.
void SrtmRequest(benchmark::State& state)
{
  const auto& [lat, lon] = Bulk().SrtmPoints.front();
  for (auto _ : state)
  {
    CTerrainSources sources(Bulk().Srtm, ETerrainReading::PerRequest);
    benchmark::DoNotOptimize(sources.GetHeight(lat, lon));
  }
}

} // namespace

BENCHMARK(BulkGtopo30Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BulkGtopo30Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BulkGtopo30Sources)->Unit(benchmark::kMillisecond);
BENCHMARK(BulkSrtmSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BulkSrtmPerRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(SrtmRequest)->Unit(benchmark::kMicrosecond);

// The window's request with many fine tiles in the folder: every request
// reads the folder and checks each tile through GDAL before the height.
// Tiles are 3 arc-second SRTM tiles, sparse files of zeros.
namespace
{

struct CManyFineTiles
{
  std::filesystem::path Root;
  explicit CManyFineTiles(int count)
  {
    std::string pattern =
      (std::filesystem::temp_directory_path() / "vorlane-fine-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    Root = pattern;
    for (int i = 0; i < count; ++i)
    {
      const std::string name = "N" + std::to_string(10 + i / 10) + "E0" + std::to_string(10 + i % 10) + ".hgt";
      const auto path = Root / name;
      std::ofstream(path).close();
      std::filesystem::resize_file(path, std::uintmax_t{SrtmSize} * SrtmSize * 2);
    }
  }
  ~CManyFineTiles() { std::filesystem::remove_all(Root); }
};

void FineTilesRequest(benchmark::State& state, bool memo)
{
  const CManyFineTiles tiles(static_cast<int>(state.range(0)));
  const std::string dir = tiles.Root.string();
  const auto remembered = memo ? std::make_shared<CFineTileMemo>() : nullptr;
  for (auto _ : state)
  {
    CTerrainSources sources(dir, ETerrainReading::PerRequest, nullptr, remembered);
    const CTerrainHeight height = sources.GetHeight(10.5, 10.5);
    if (height.Height != 0)
    {
      state.SkipWithError("unexpected height");
      break;
    }
    benchmark::DoNotOptimize(height);
  }
}

// Without and with what earlier requests learnt of the unchanged tiles.
void FineTilesRequestFresh(benchmark::State& state) { FineTilesRequest(state, false); }
void FineTilesRequestMemo(benchmark::State& state) { FineTilesRequest(state, true); }

} // namespace

BENCHMARK(FineTilesRequestFresh)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(FineTilesRequestMemo)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// A folder as large as a world set of SRTM tiles (14,000), plain and zipped,
// against the one tile a point needs: vorlane-cli's terrain work for one
// point (a reader made, the height, the files it passed over), and the
// window's per keystroke (a reader per request, with what earlier requests
// learnt of the folder).
namespace
{

constexpr int WorldTileCount = 14000;
constexpr int PointCellLatitude = 36;
constexpr int PointCellLongitude = -85;
constexpr double PointLatitude = 36.6; // degrees, inside N36W085
constexpr double PointLongitude = -84.3;

struct CWorldFolder
{
  std::filesystem::path Root;
  CWorldFolder(int count, bool zipped) : Root(ManyTiles::MakeTempFolder("vorlane-world"))
  {
    auto cells = ManyTiles::Cells(count - 1, {{PointCellLatitude, PointCellLongitude}});
    cells.emplace_back(PointCellLatitude, PointCellLongitude);
    ManyTiles::FillFolder(Root, cells, zipped);
  }
  ~CWorldFolder() { std::filesystem::remove_all(Root); }
  CWorldFolder(const CWorldFolder&) = delete;
  CWorldFolder& operator=(const CWorldFolder&) = delete;
};

// Made once per shape, for every benchmark that needs it.
const CWorldFolder& WorldFolder(int count, bool zipped)
{
  static std::map<std::pair<int, bool>, std::unique_ptr<CWorldFolder>> folders;
  auto& folder = folders[{count, zipped}];
  if (folder == nullptr)
    folder = std::make_unique<CWorldFolder>(count, zipped);
  return *folder;
}

bool PointHeight(benchmark::State& state, CConversion& conversion)
{
  CRecord record;
  record.Valid = true;
  record.Latitude = PointLatitude;
  record.Longitude = PointLongitude;
  conversion.LookUpHeight(record);
  benchmark::DoNotOptimize(conversion.TakeSkippedTiles());
  if (!record.HasHeight || record.HeightM != 0)
  {
    state.SkipWithError("no height from the point's tile");
    return false;
  }
  return true;
}

// Arguments: tiles in the folder, zipped (1) or not.
void WorldCliPoint(benchmark::State& state)
{
  const CWorldFolder& folder = WorldFolder(static_cast<int>(state.range(0)), state.range(1) != 0);
  CConversionOptions options;
  options.TerrainDirectory = folder.Root.string();
  options.TerrainReading = ETerrainReading::Cached;
  for (auto _ : state)
  {
    CConversion conversion(options, {EField::HeightM});
    if (!PointHeight(state, conversion))
      break;
  }
}

void WorldKeystroke(benchmark::State& state)
{
  const CWorldFolder& folder = WorldFolder(static_cast<int>(state.range(0)), state.range(1) != 0);
  CConversionOptions options;
  options.TerrainDirectory = folder.Root.string();
  options.TerrainReading = ETerrainReading::PerRequest;
  CConversion conversion(options, {EField::HeightM, EField::Height, EField::HeightSource});
  // A folder changed within the last seconds is listed again by every
  // request, as its times cannot yet show a later change: the user's folder
  // is older than that.
  std::this_thread::sleep_for(std::chrono::seconds(FolderSettleSeconds + 1));
  if (!PointHeight(state, conversion)) // the first request learns the folder
    return;
  for (auto _ : state)
  {
    conversion.ReopenTerrain(options.TerrainDirectory);
    if (!PointHeight(state, conversion))
      break;
  }
}

} // namespace

BENCHMARK(WorldCliPoint)->Args({1, 0})->Args({WorldTileCount, 0})->Args({1, 1})->Args({WorldTileCount, 1})
  ->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(WorldKeystroke)->Args({1, 0})->Args({WorldTileCount, 0})->Args({1, 1})->Args({WorldTileCount, 1})
  ->Unit(benchmark::kMicrosecond);

// Random points over many 3 arc-second SRTM tiles against the same number
// over one: a whole-tile cache cannot hold a thousand tiles. The tiles are
// hard links to one tile of hills under each cell's name. Arguments: tiles,
// points per iteration. peak_rss_MiB is the process's peak so far: run one
// benchmark per process to read it.
namespace
{

constexpr int SpreadSouth = 10; // the tiles' first cell row, degrees
constexpr int SpreadWest = 0;
constexpr int SpreadColumns = 40; // cells a row

struct CSpreadTiles
{
  std::filesystem::path Root;
  explicit CSpreadTiles(int count) : Root(ManyTiles::MakeTempFolder("vorlane-spread"))
  {
    std::vector<char> bytes;
    for (int r = 0; r < SrtmSize; ++r)
      for (int c = 0; c < SrtmSize; ++c)
        PutBigEndian(bytes, Hills(r / 1200.0, c / 1200.0));
    const auto first = Root / ManyTiles::SrtmName(SpreadSouth, SpreadWest);
    std::ofstream(first, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (int i = 1; i < count; ++i)
      std::filesystem::create_hard_link(
        first, Root / ManyTiles::SrtmName(SpreadSouth + i / SpreadColumns, SpreadWest + i % SpreadColumns));
  }
  ~CSpreadTiles() { std::filesystem::remove_all(Root); }
};

void SpreadPoints(benchmark::State& state)
{
  const int tiles = static_cast<int>(state.range(0));
  RaiseOpenFileLimit(); // as vorlane-cli does
  const CSpreadTiles folder(tiles);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> tile(0, tiles - 1);
  std::uniform_real_distribution<double> within(0.0, 1.0);
  CPoints points(static_cast<std::size_t>(state.range(1)));
  for (auto& [lat, lon] : points)
  {
    const int t = tile(random);
    lat = SpreadSouth + t / SpreadColumns + within(random);
    lon = SpreadWest + t % SpreadColumns + within(random);
  }
  CTerrainSources sources(folder.Root.string());
  const auto block = static_cast<std::size_t>(state.range(2));
  if (block == 0)
    RunBulk(state, points, [&](double lat, double lon) { return sources.GetHeight(lat, lon).Height; });
  else
  {
    // As vorlane-cli goes: a block of points prefetched, their rows read in
    // one batch, then their heights.
    long long sum = 0;
    for (auto _ : state)
      for (std::size_t first = 0; first < points.size(); first += block)
      {
        const std::size_t end = std::min(points.size(), first + block);
        for (std::size_t i = first; i < end; ++i)
          sources.Prefetch(points[i].first, points[i].second);
        sources.ReadAhead();
        for (std::size_t i = first; i < end; ++i)
          sum += sources.GetHeight(points[i].first, points[i].second).Height;
      }
    const double mean = static_cast<double>(sum) / (static_cast<double>(points.size()) * state.iterations());
    if (mean < 200.0 || mean > 1800.0)
      state.SkipWithError("heights are not the tile's");
    state.SetItemsProcessed(static_cast<long long>(points.size()) * state.iterations());
  }
  state.counters["peak_rss_MiB"] = ManyTiles::PeakRssMiB();
}

} // namespace

// Arguments: tiles, points, block (0: point by point; else as vorlane-cli).
BENCHMARK(SpreadPoints)
  ->Args({1, 1000000, 0})->Args({1000, 2000, 0})->Args({1000, 1000000, 0})
  ->Args({1, 1000000, 64})->Args({1000, 20000, 64})->Args({1000, 1000000, 64})
  ->Unit(benchmark::kMillisecond)->Iterations(1);
