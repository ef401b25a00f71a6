// The path profile of a 300 km path at 30 m steps (10,001 samples) over five
// 3 arc-second SRTM tiles (N49W124..N49W120, smooth hills). Warm: the terrain
// reader is kept between profiles, as the window keeps it while the user
// types; Cold: a new reader per profile, which reads the tiles it crosses.
#include "ManyTiles.h"
#include "paths/Path.h"
#include "paths/Profile.h"
#include "terrain/TerrainSources.h"

#include "HillTiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int TileSouth = 49;
constexpr int FirstTileWest = -124;
constexpr int TileCount = 5;
constexpr double PathKm = 300.0;
constexpr double StepM = 30.0;
constexpr double HomeLatitude = 49.5;
constexpr double HomeLongitude = -123.9;

const CHillTiles& Tiles()
{
  static const CHillTiles tiles("profile", TileSouth, TileSouth, FirstTileWest,
                                FirstTileWest + TileCount - 1);
  return tiles;
}

CLocator Other()
{
  const CLocator home(HomeLatitude, HomeLongitude);
  double lat = 0;
  double lon = 0;
  CPath(home, home).GetDestination(90.0, PathKm, lat, lon);
  return CLocator(lat, lon);
}

void Run(benchmark::State& state, CTerrainSources& terrain, const CLocator& home,
         const CLocator& other, CProfile& profile)
{
  CProfileOptions options;
  options.StepM = StepM;
  CProfileOptionError error;
  if (!ComputeProfile(home, other, options, terrain, profile, error))
    state.SkipWithError(error.Text().c_str());
  if (profile.Incomplete)
    state.SkipWithError("a sample has no height: the tiles do not cover the path");
  benchmark::DoNotOptimize(profile.Samples.data());
}

void ProfileWarm(benchmark::State& state)
{
  const CLocator home(HomeLatitude, HomeLongitude);
  const CLocator other = Other();
  CTerrainSources terrain(Tiles().Root.string(), ETerrainReading::Cached);
  CProfile profile;
  Run(state, terrain, home, other, profile); // reads the tiles once
  for (auto _ : state)
    Run(state, terrain, home, other, profile);
  state.counters["samples"] = static_cast<double>(profile.Samples.size());
}

void ProfileCold(benchmark::State& state)
{
  const CLocator home(HomeLatitude, HomeLongitude);
  const CLocator other = Other();
  CProfile profile;
  for (auto _ : state)
  {
    CTerrainSources terrain(Tiles().Root.string(), ETerrainReading::Cached);
    Run(state, terrain, home, other, profile);
  }
  state.counters["samples"] = static_cast<double>(profile.Samples.size());
}
} // namespace

BENCHMARK(ProfileWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(ProfileCold)->Unit(benchmark::kMillisecond);

// A profile 19,000 km long over 1 arc-second SRTM tiles in every cell it
// crosses (hard links to one tile of hills), at the default step, with a
// new reader as vorlane-cli --profile makes it. peak_rss_MiB is the
// process's peak so far: run it alone to read it.
namespace
{
constexpr double WorldPathKm = 19000.0;
constexpr double WorldHomeLatitude = -30.3;
constexpr double WorldHomeLongitude = -70.7;
constexpr double WorldBearing = 75.0;
constexpr int FineSize = 3601;
constexpr double CellScanKm = 5.0;

struct CWorldPathTiles
{
  std::filesystem::path Root;
  CLocator Home{WorldHomeLatitude, WorldHomeLongitude};
  CLocator Other;
  int Tiles = 0;
  CWorldPathTiles() : Root(ManyTiles::MakeTempFolder("vorlane-world-path"))
  {
    std::vector<char> bytes;
    bytes.reserve(std::size_t{FineSize} * FineSize * 2);
    for (int r = 0; r < FineSize; ++r)
      for (int c = 0; c < FineSize; ++c)
      {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(
            CHillTiles::Hills(r / 3600.0, c / 3600.0)));
        bytes.push_back(static_cast<char>(v >> 8));
        bytes.push_back(static_cast<char>(v & 0xFF));
      }
    const auto first = Root / "tile.bin";
    std::ofstream(first, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    double lat = 0;
    double lon = 0;
    CPath(Home, Home).GetDestination(WorldBearing, WorldPathKm, lat, lon);
    Other = CLocator(lat, lon);
    const CPath path(Home, Other);
    std::set<std::pair<int, int>> cells;
    for (double km = 0.0; km <= WorldPathKm; km += CellScanKm)
    {
      path.GetPointAlongPath(km, lat, lon);
      // The cells about each point too: the path may cut a corner between two.
      for (int a = -1; a <= 1; ++a)
        for (int o = -1; o <= 1; ++o)
          cells.emplace(static_cast<int>(std::floor(lat)) + a, static_cast<int>(std::floor(lon)) + o);
    }
    cells.emplace(static_cast<int>(std::floor(Other.GetLatitude())),
                  static_cast<int>(std::floor(Other.GetLongitude())));
    std::set<std::pair<int, int>> names;
    for (const auto& [a, o] : cells)
      if (a >= -90 && a < 90)
        names.emplace(a, (o + 540) % 360 - 180); // across the date line
    for (const auto& [a, o] : names)
      std::filesystem::create_hard_link(first, Root / ManyTiles::SrtmName(a, o));
    std::filesystem::remove(first);
    Tiles = static_cast<int>(names.size());
  }
  ~CWorldPathTiles() { std::filesystem::remove_all(Root); }
};

void ProfileWorld(benchmark::State& state)
{
  const CWorldPathTiles tiles;
  CProfile profile;
  for (auto _ : state)
  {
    CTerrainSources terrain(tiles.Root.string(), ETerrainReading::Cached,
                            std::make_shared<CTileCache>(ProfileCacheBytes), nullptr,
                            EFolderStamp::NotTaken);
    CProfileOptions options;
    CProfileOptionError error;
    if (!ComputeProfile(tiles.Home, tiles.Other, options, terrain, profile, error))
      state.SkipWithError(error.Text().c_str());
    else if (profile.Incomplete)
      state.SkipWithError("a sample has no height: the tiles do not cover the path");
    benchmark::DoNotOptimize(profile.Samples.data());
  }
  state.counters["samples"] = static_cast<double>(profile.Samples.size());
  state.counters["tiles"] = tiles.Tiles;
  state.counters["peak_rss_MiB"] = ManyTiles::PeakRssMiB();
}
} // namespace

BENCHMARK(ProfileWorld)->Unit(benchmark::kMillisecond)->Iterations(1);
