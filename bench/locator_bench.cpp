// Reading a location from each notation, and writing one location the way the
// window shows it (every notation plus easting and northing).
#include "locator/Locator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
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
void BM_ReadDms(benchmark::State& state) { ReadNotation(state, "51 28 40 N 0 0 5 W", LocatorFormatDms); }

void BM_WriteEverything(benchmark::State& state)
{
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

void WriteOne(benchmark::State& state, int format, int precision)
{
  CLocator location(51.4778, -0.0014);
  for (auto _ : state)
    benchmark::DoNotOptimize(location.GetTextAs(format, precision));
}

void BM_WriteDecimal(benchmark::State& state) { WriteOne(state, LocatorFormatDecimal, 7); }
void BM_WriteDms(benchmark::State& state) { WriteOne(state, LocatorFormatDms, 0); }
void BM_WriteMaidenhead(benchmark::State& state) { WriteOne(state, LocatorFormatMaidenhead, 8); }
void BM_WriteGridReference(benchmark::State& state) { WriteOne(state, LocatorFormatGridReference, 6); }

void BM_GridMetres(benchmark::State& state)
{
  CLocator location(51.4778, -0.0014);
  int easting = 0, northing = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(location.GetGridMetres(easting, northing));
}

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
} // namespace
