// The path profile of a 300 km path at 30 m steps (10,001 samples) over five
// 3 arc-second SRTM tiles (N49W124..N49W120, smooth hills). Warm: the terrain
// reader is kept between profiles, as the window keeps it while the user
// types; Cold: a new reader per profile, which reads the tiles it crosses.
#include "paths/Path.h"
#include "paths/Profile.h"
#include "terrain/TerrainSources.h"

#include "HillTiles.h"

#include <benchmark/benchmark.h>

#include <string>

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
