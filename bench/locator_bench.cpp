// Reading a location from each notation, and writing one location the way the
// window shows it (every notation plus easting and northing); the datum shift
// alone, grid metres over many points, and the texts written into strings
// kept from one location to the next, as vorlane-cli writes them.
#include "locator/Locator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Each iteration builds a new CLocator from the text, so the parse is timed every time; passing
// its latitude to DoNotOptimize keeps the compiler from dropping the construction as unused.
void ReadNotation(benchmark::State& state, const std::string& text, int format)
{
  for (auto _ : state)
  {
    CLocator location(text, format);
    benchmark::DoNotOptimize(location.GetLatitude());
  }
}

void BM_ReadMaidenhead(benchmark::State& state) { ReadNotation(state, "IO91WM", LocatorFormatMaidenhead); }
void BM_ReadGridReference(benchmark::State& state) { ReadNotation(state, "TQ388773", LocatorFormatGridReference); }
void BM_ReadDecimal(benchmark::State& state) { ReadNotation(state, "51.4778 N 0.0014 W", LocatorFormatDecimal); }
// 51 28 40 N is 51 + 28/60 + 40/3600 ≈ 51.4778 and 0 0 5 W is 5/3600 ≈ 0.0014, so this text names
// the same point as the decimal one above.
void BM_ReadDms(benchmark::State& state) { ReadNotation(state, "51 28 40 N 0 0 5 W", LocatorFormatDms); }

void BM_WriteEverything(benchmark::State& state)
{
  // Built from numbers and outside the loop, so only the writing of each text is timed, never a
  // parse.
  CLocator location(51.4778, -0.0014);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(location.GetText(LocatorFormatDecimal));
    benchmark::DoNotOptimize(location.GetText(LocatorFormatDms));
    benchmark::DoNotOptimize(location.GetTextAs(LocatorFormatMaidenhead, 8));
    benchmark::DoNotOptimize(location.GetTextAs(LocatorFormatGridReference, 6));
    benchmark::DoNotOptimize(location.GetEasting());
    benchmark::DoNotOptimize(location.GetNorthing());
  }
}

// Times one notation alone; precision is passed straight through as GetTextAs's second argument.
void WriteOne(benchmark::State& state, int format, int precision)
{
  CLocator location(51.4778, -0.0014);
  for (auto _ : state)
    benchmark::DoNotOptimize(location.GetTextAs(format, precision));
}

// The Maidenhead and grid reference precisions match those used in BM_WriteEverything, so the
// single-notation times can be set against that combined run.
void BM_WriteDecimal(benchmark::State& state) { WriteOne(state, LocatorFormatDecimal, 7); }
void BM_WriteDms(benchmark::State& state) { WriteOne(state, LocatorFormatDms, 0); }
void BM_WriteMaidenhead(benchmark::State& state) { WriteOne(state, LocatorFormatMaidenhead, 8); }
void BM_WriteGridReference(benchmark::State& state) { WriteOne(state, LocatorFormatGridReference, 6); }

void BM_GridMetres(benchmark::State& state)
{
  CLocator location(51.4778, -0.0014);
  // The out-parameters are reused on every iteration; only GetGridMetres's return value is kept
  // from optimisation.
  int easting = 0, northing = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(location.GetGridMetres(easting, northing));
}

void BM_WriteIntoKeptStrings(benchmark::State& state)
{
  CLocator location(51.4778, -0.0014);
  // The same three strings are handed to WriteTextAs on every iteration, so each write goes into a
  // string that already holds the previous text.
  std::string decimal, dms, maidenhead;
  for (auto _ : state)
  {
    location.WriteTextAs(LocatorFormatDecimal, 7, decimal);
    location.WriteTextAs(LocatorFormatDms, 0, dms);
    location.WriteTextAs(LocatorFormatMaidenhead, 8, maidenhead);
    benchmark::DoNotOptimize(decimal.data());
    benchmark::DoNotOptimize(dms.data());
    benchmark::DoNotOptimize(maidenhead.data());
  }
}

// Random points over Great Britain, so that no branch or latitude repeats.
std::vector<CLocator> SpreadPoints()
{
  // Seed 6 gives every run the same 4096 points, over the same box as datum_bench's SpreadPoints,
  // but from the 64-bit engine, so the points themselves differ from those.
  std::mt19937_64 random(6);
  std::uniform_real_distribution<double> latitude(49.9, 58.7);
  std::uniform_real_distribution<double> longitude(-8.2, 1.8);
  std::vector<CLocator> points;
  for (int i = 0; i < 4096; ++i)
    points.emplace_back(latitude(random), longitude(random));
  return points;
}

void BM_GridMetresSpread(benchmark::State& state)
{
  const std::vector<CLocator> points = SpreadPoints();
  std::size_t i = 0;
  int easting = 0, northing = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(points[i].GetGridMetres(easting, northing));
    // Wraps at 4096, so the points come round again in the same order.
    i = (i + 1) % points.size();
  }
}

// Every notation text of the all-fields run into kept strings, over spread
// points: roundings near and far from ties, every kind of degree and digit.
void BM_WriteIntoKeptStringsSpread(benchmark::State& state)
{
  // Not const, because each point is bound to a non-const reference below.
  std::vector<CLocator> points = SpreadPoints();
  std::string decimal, dms, maidenhead, grid;
  std::size_t i = 0;
  int easting = 0, northing = 0;
  for (auto _ : state)
  {
    CLocator& location = points[i];
    location.WriteTextAs(LocatorFormatDecimal, 7, decimal);
    location.WriteTextAs(LocatorFormatDms, 0, dms);
    location.WriteTextAs(LocatorFormatMaidenhead, 8, maidenhead);
    // One call gives the grid reference text together with easting and northing, which are
    // overwritten on each iteration.
    GetGridReferenceAndMetres(location, 6, grid, easting, northing);
    benchmark::DoNotOptimize(decimal.data());
    benchmark::DoNotOptimize(dms.data());
    benchmark::DoNotOptimize(maidenhead.data());
    benchmark::DoNotOptimize(grid.data());
    i = (i + 1) % points.size();
  }
}

void BM_Wgs84ToOsgb36(benchmark::State& state)
{
  const std::vector<CLocator> points = SpreadPoints();
  std::size_t i = 0;
  double latitude = 0, longitude = 0;
  for (auto _ : state)
  {
    const CLocator& p = points[i];
    // Converts each point's own latitude and longitude; only the output latitude is passed to
    // DoNotOptimize.
    p.Wgs84ToOsgb36(p.GetLatitude(), p.GetLongitude(), latitude, longitude);
    benchmark::DoNotOptimize(latitude);
    i = (i + 1) % points.size();
  }
}

// Benchmarks run in the order they are registered here, not the order they are defined above.
BENCHMARK(BM_ReadMaidenhead);
BENCHMARK(BM_ReadGridReference);
BENCHMARK(BM_ReadDecimal);
BENCHMARK(BM_ReadDms);
BENCHMARK(BM_WriteDecimal);
BENCHMARK(BM_WriteDms);
BENCHMARK(BM_WriteMaidenhead);
BENCHMARK(BM_WriteGridReference);
BENCHMARK(BM_GridMetres);
BENCHMARK(BM_WriteEverything);
BENCHMARK(BM_WriteIntoKeptStrings);
BENCHMARK(BM_WriteIntoKeptStringsSpread);
BENCHMARK(BM_GridMetresSpread);
BENCHMARK(BM_Wgs84ToOsgb36);
} // namespace
