// The horizon around Home: 360 radials to 100 km. Sample: over the sample
// data (the 3 arc-second SRTM tile N36W085, whose heights cover only a patch
// around Jacksboro, so most of each radial has no height). Covered: over
// nine made-up 3 arc-second tiles that cover every radial, every sample a
// height. Cold makes a new terrain reader each time (the window's worker
// does, once per request); Warm keeps one.
#include "paths/Horizon.h"
#include "terrain/TerrainSources.h"

#include "HillTiles.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr double RangeKm = 100.0;

const CHillTiles& Tiles()
{
  static const CHillTiles tiles("horizon", 48, 50, -125, -123);
  return tiles;
}

void Run(benchmark::State& state, CTerrainSources& terrain, const CLocator& home, bool covered)
{
  CHorizonOptions options;
  options.RangeKm = RangeKm;
  CHorizon horizon;
  CProfileOptionError error;
  if (!ComputeHorizon(home, options, terrain, horizon, error))
    state.SkipWithError(error.Text().c_str());
  int incomplete = 0;
  for (const CHorizonRadial& radial : horizon.Radials)
    incomplete += radial.Incomplete ? 1 : 0;
  if (covered && incomplete > 0)
    state.SkipWithError("a radial has no height: the tiles do not cover it");
  state.counters["radials"] = static_cast<double>(horizon.Radials.size());
  state.counters["incomplete"] = incomplete;
  state.counters["step_m"] = horizon.StepM;
  benchmark::DoNotOptimize(horizon.Radials.data());
}

void HorizonSampleCold(benchmark::State& state)
{
  const CLocator home(36.6, -84.25);
  for (auto _ : state)
  {
    CTerrainSources terrain(VORLANE_DATA_DIR, ETerrainReading::Cached);
    Run(state, terrain, home, false);
  }
}

void HorizonCoveredCold(benchmark::State& state)
{
  const CLocator home(49.5, -123.5);
  for (auto _ : state)
  {
    CTerrainSources terrain(Tiles().Root.string(), ETerrainReading::Cached);
    Run(state, terrain, home, true);
  }
}

void HorizonCoveredWarm(benchmark::State& state)
{
  const CLocator home(49.5, -123.5);
  CTerrainSources terrain(Tiles().Root.string(), ETerrainReading::Cached);
  Run(state, terrain, home, true);
  for (auto _ : state)
    Run(state, terrain, home, true);
}
} // namespace

BENCHMARK(HorizonSampleCold)->Unit(benchmark::kMillisecond);
BENCHMARK(HorizonCoveredCold)->Unit(benchmark::kMillisecond);
BENCHMARK(HorizonCoveredWarm)->Unit(benchmark::kMillisecond);
