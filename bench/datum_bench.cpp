// Forward easting/northing through OSTN15: points spread over Great Britain in
// random order (as bench/compare-peers.sh feeds them), one at a time and a
// block of them at once as vorlane-cli works them, points that stay in one
// neighbourhood, the National Grid projection alone, and the Helmert chain
// for scale. Items are points.
#include "datum/ExactTransverseMercator.h"
#include "datum/Ostn15.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace
{
struct CPoint
{
  double Latitude, Longitude;
};

// The area of bench/compare-peers.sh's points.
std::vector<CPoint> SpreadPoints(std::size_t count)
{
  std::mt19937 random(6);
  std::uniform_real_distribution<double> latitude(49.9, 58.7);
  std::uniform_real_distribution<double> longitude(-8.2, 1.8);
  std::vector<CPoint> points(count);
  for (CPoint& point : points)
    point = {latitude(random), longitude(random)};
  return points;
}

// Within about a kilometre of Greenwich.
std::vector<CPoint> NearbyPoints(std::size_t count)
{
  std::mt19937 random(6);
  std::uniform_real_distribution<double> offset(-0.01, 0.01);
  std::vector<CPoint> points(count);
  for (CPoint& point : points)
    point = {51.4778 + offset(random), -0.0014 + offset(random)};
  return points;
}

const COstn15& Grid()
{
  static const COstn15 grid({std::string(VORLANE_DATA_DIR) + "/" + Ostn15GridFileName});
  return grid;
}

// The points one after another, round and round; next is where the turn is.
const CPoint& InTurn(const std::vector<CPoint>& points, std::size_t& next)
{
  const CPoint& point = points[next];
  next = next + 1 == points.size() ? 0 : next + 1;
  return point;
}

void ToGrid(benchmark::State& state, const std::vector<CPoint>& points)
{
  if (!Grid().IsAvailable())
  {
    state.SkipWithError(Grid().GetError().c_str());
    return;
  }
  std::size_t next = 0;
  for (auto _ : state)
  {
    const CPoint& point = InTurn(points, next);
    benchmark::DoNotOptimize(Grid().ToGrid(point.Latitude, point.Longitude));
  }
  state.SetItemsProcessed(state.iterations());
}

// As vorlane-cli's blocks of lines go: a block's points at once.
void BM_Ostn15ToGridManySpread(benchmark::State& state)
{
  if (!Grid().IsAvailable())
  {
    state.SkipWithError(Grid().GetError().c_str());
    return;
  }
  constexpr std::size_t Block = 64;
  std::vector<CLatLon> positions;
  for (const CPoint& point : SpreadPoints(Block * 1563))
    positions.push_back({point.Latitude, point.Longitude});
  std::vector<CGridMetres> metres(Block);
  std::size_t first = 0;
  for (auto _ : state)
  {
    Grid().ToGridMany(std::span(positions).subspan(first, Block), metres);
    benchmark::DoNotOptimize(metres.data());
    first = first + 2 * Block > positions.size() ? 0 : first + Block;
  }
  state.SetItemsProcessed(state.iterations() * Block);
}

void BM_Ostn15ToGridSpread(benchmark::State& state) { ToGrid(state, SpreadPoints(100000)); }
void BM_Ostn15ToGridNearby(benchmark::State& state) { ToGrid(state, NearbyPoints(100000)); }

void BM_HelmertGridMetresSpread(benchmark::State& state)
{
  const std::vector<CPoint> points = SpreadPoints(100000);
  std::size_t next = 0;
  int easting = 0, northing = 0;
  for (auto _ : state)
  {
    const CPoint& point = InTurn(points, next);
    benchmark::DoNotOptimize(CLocator(point.Latitude, point.Longitude).GetGridMetres(easting, northing));
  }
  state.SetItemsProcessed(state.iterations());
}

// The National Grid's projection alone, both ways, as OSTN15 uses it.
const CExactTransverseMercator& NationalGridTm()
{
  static const CExactTransverseMercator projection(NationalGridProjection);
  return projection;
}

void BM_NationalGridProjectionForward(benchmark::State& state)
{
  const std::vector<CPoint> points = SpreadPoints(100000);
  std::size_t next = 0;
  double easting = 0.0, northing = 0.0;
  for (auto _ : state)
  {
    const CPoint& point = InTurn(points, next);
    benchmark::DoNotOptimize(NationalGridTm().Forward(
        point.Longitude * DegToRadValue, point.Latitude * DegToRadValue, easting, northing));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NationalGridProjectionInverse(benchmark::State& state)
{
  std::mt19937 random(6);
  std::uniform_real_distribution<double> easting(0.0, 700000.0);
  std::uniform_real_distribution<double> northing(0.0, 1300000.0);
  std::vector<CPoint> metres(100000);
  for (CPoint& point : metres)
    point = {northing(random), easting(random)};
  std::size_t next = 0;
  double longitude = 0.0, latitude = 0.0;
  for (auto _ : state)
  {
    const CPoint& point = InTurn(metres, next);
    benchmark::DoNotOptimize(
        NationalGridTm().Inverse(point.Longitude, point.Latitude, longitude, latitude));
  }
  state.SetItemsProcessed(state.iterations());
}

// Opening the grid: its shifts read back from the cache folder (the first
// open fills it), and decoded from the grid file with no cache folder.
void BM_Ostn15Open(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(COstn15({std::string(VORLANE_DATA_DIR) + "/" + Ostn15GridFileName}).IsAvailable());
}
void BM_Ostn15OpenWithoutCache(benchmark::State& state)
{
  const char* was = std::getenv("XDG_CACHE_HOME");
  const std::string kept = was != nullptr ? was : "";
  ::setenv("XDG_CACHE_HOME", "/nonexistent/vorlane-bench", 1);
  BM_Ostn15Open(state);
  if (was != nullptr)
    ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
}
} // namespace

BENCHMARK(BM_Ostn15ToGridSpread)->MinTime(2.0);
BENCHMARK(BM_Ostn15ToGridManySpread)->MinTime(2.0);
BENCHMARK(BM_Ostn15ToGridNearby);
BENCHMARK(BM_HelmertGridMetresSpread);
BENCHMARK(BM_NationalGridProjectionForward);
BENCHMARK(BM_NationalGridProjectionInverse);
BENCHMARK(BM_Ostn15Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ostn15OpenWithoutCache)->Unit(benchmark::kMillisecond);
