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

BENCHMARK(BM_ReadMaidenhead);
BENCHMARK(BM_ReadGridReference);
BENCHMARK(BM_ReadDecimal);
BENCHMARK(BM_ReadDms);
BENCHMARK(BM_WriteEverything);
} // namespace
