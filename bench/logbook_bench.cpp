// Filling DISTANCE and ANT_AZ into a logbook of a million contacts, fed in
// the command's 64 KiB pieces: the geodesic against the sphere, and the long
// way round.
#include "logbook/AdifFiller.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace
{
constexpr int ContactCount = 1000000;
constexpr std::size_t PieceBytes = 1 << 16;

// Both logbooks are built on the first call, since each static is initialised the first time
// control passes it. The benchmark calls this before its timed loop, so that cost is not measured.
const std::string& Logbook(bool longWay)
{
  static const auto make = [](bool longPath) {
    const char* const squares[] = {"JO01", "FN42AA", "QF56OD", "IO91WM12", "KP20", "PM95VQ"};
    std::string log = "Benchmark logbook\n<ADIF_VER:5>3.1.4<EOH>\n";
    for (int i = 0; i < ContactCount; ++i)
    {
      const std::string grid = squares[i % 6];
      // i % 9000 runs from 0 to 8999, so the number is always four digits, from 1000 to 9999. With
      // "G4" in front, that always fills the declared length of 6.
      log += "<CALL:6>G4" + std::to_string(1000 + i % 9000) + "<QSO_DATE:8>20240701<BAND:2>2m";
      // The declared length comes from the square itself: "FN42AA" gives <GRIDSQUARE:6> and
      // "IO91WM12" gives <GRIDSQUARE:8>.
      log += "<GRIDSQUARE:" + std::to_string(grid.size()) + ">" + grid;
      if (longPath)
        log += "<ANT_PATH:1>L";
      log += "<EOR>\n";
    }
    return log;
  };
  static const std::string shortLog = make(false);
  static const std::string longLog = make(true);
  return longWay ? longLog : shortLog;
}

void FillLogbook(benchmark::State& state, EEarthModel earth, bool longWay)
{
  const std::string& log = Logbook(longWay);
  CAdifOptions options;
  options.HasHome = true;
  options.Home = {51.5 + 1.0 / 48, -0.125};
  options.Earth = earth;
  std::string out;
  for (auto _ : state)
  {
    CAdifFiller filler(options);
    // Pieces are cut at fixed 65,536-byte offsets, so a record can straddle two Feed calls. The
    // last piece is shorter because substr stops at the end of the log.
    for (std::size_t at = 0; at < log.size(); at += PieceBytes)
    {
      filler.Feed(std::string_view(log).substr(at, PieceBytes), out);
      benchmark::DoNotOptimize(out.data());
      // Clearing the output after each piece keeps it at one piece's output rather than letting it
      // grow to the whole logbook.
      out.clear();
    }
    filler.Finish(out);
    if (filler.Summary().Filled != ContactCount)
      state.SkipWithError("not every contact was filled");
  }
  state.SetItemsProcessed(state.iterations() * ContactCount);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}

BENCHMARK_CAPTURE(FillLogbook, Ellipsoid, EEarthModel::Ellipsoid, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FillLogbook, Sphere, EEarthModel::Sphere, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FillLogbook, EllipsoidLongWay, EEarthModel::Ellipsoid, true)->Unit(benchmark::kMillisecond);
} // namespace
