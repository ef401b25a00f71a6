// The horizon around Home: 360 radials to 100 km. Sample: over the sample
// data (the 3 arc-second SRTM tile N36W085, whose heights cover only a patch
// around Jacksboro, so most of each radial has no height). Covered: over
// nine made-up 3 arc-second tiles that cover every radial, every sample a
// height. Cold makes a new terrain reader each time (the window's worker
// does, once per request); Warm keeps one.
#include "paths/Horizon.h"
#include "terrain/TerrainSources.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
constexpr int SrtmSize = 1201;
constexpr double RangeKm = 100.0;

int Hills(double lat, double lon)
{
  return static_cast<int>(800.0 + 500.0 * std::sin(lat * 9.0) * std::cos(lon * 6.0) +
                          150.0 * std::sin(lat * 41.0 + lon * 23.0));
}

// N48..N50, W125..W123 around (49.5, -123.5).
struct CTiles
{
  std::filesystem::path Root;
  CTiles()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorlane-horizon-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    Root = pattern;
    std::vector<char> bytes;
    for (int south = 48; south <= 50; ++south)
      for (int west = -125; west <= -123; ++west)
      {
        bytes.clear();
        for (int r = 0; r < SrtmSize; ++r)
          for (int c = 0; c < SrtmSize; ++c)
          {
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(
                Hills(south + 1.0 - static_cast<double>(r) / (SrtmSize - 1),
                      west + static_cast<double>(c) / (SrtmSize - 1))));
            bytes.push_back(static_cast<char>(v >> 8));
            bytes.push_back(static_cast<char>(v & 0xFF));
          }
        const std::string name = "N" + std::to_string(south) + "W" + std::to_string(-west) + ".hgt";
        std::ofstream(Root / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      }
  }
  ~CTiles() { std::filesystem::remove_all(Root); }
};

const CTiles& Tiles()
{
  static const CTiles tiles;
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
