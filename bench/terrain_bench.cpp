// One window request's terrain work: make the reader (which probes all 35
// tiles), ask for an interpolated height, destroy it. Tiles are full GTOPO30
// size but sparse, since only four grid points are ever read.
#include "terrain/GTOPO30.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace
{

constexpr double Latitude = 49.0;   // degrees, inside W140N90
constexpr double Longitude = -123.0;

void WriteTile(const std::filesystem::path& dir, const TileInfo& tile)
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
    for (const TileInfo& tile : TileCatalogue)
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
