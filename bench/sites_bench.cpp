// Start-up cost of the site list: load a large file and read every site back
// by index in order, as the window does when it fills its list box; and the
// cost of reading sites from GPX, KML, GeoJSON and CSV.
#include "sites/SiteList.h"
#include "sites/SiteReader.h"
#include "sites/SiteWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int SiteCount = 20000;

// One file for every run, removed at exit; the four notations in turn so that
// each reader takes its share.
struct CBenchFile
{
  std::string Path;
  ~CBenchFile() { std::remove(Path.c_str()); }
};

const std::string& SiteFile()
{
  static const CBenchFile bench{[] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("vorlane_bench_sites_" + std::to_string(::getpid()) + ".dat");
    std::ofstream out(file);
    out << "Benchmark sites\n\n";
    for (int i = 0; i < SiteCount; ++i)
    {
      out << "[Site " << i << "]\n";
      switch (i % 4)
      {
      case 0: out << "dec=" << 50 + (i % 900) / 100.0 << " N " << (i % 400) / 100.0 << " W\n"; break;
      case 1: out << "loc=IO91IN\n"; break;
      case 2: out << "ngr=SU45638712\n"; break;
      default: out << "deg=52 3 15 N 0 7 30 W\n"; break;
      }
    }
    return file.string();
  }()};
  return bench.Path;
}

void LoadAndReadInOrder(benchmark::State& state)
{
  const std::string& file = SiteFile();
  for (auto _ : state)
  {
    const CSiteList list(file);
    double sum = 0;
    for (int i = 0; i < list.GetCount(); ++i)
    {
      const CPoint site = list.GetPoint(i);
      sum += site.GetLatitude() + static_cast<double>(site.GetName().size());
    }
    if (list.GetCount() != SiteCount)
      state.SkipWithError("wrong site count");
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sites"] = SiteCount;
}
BENCHMARK(LoadAndReadInOrder)->Unit(benchmark::kMillisecond);

// Outside formats: the sites written in each, then read back from memory.
// Twice the sites should take about twice the time in every format.
void ReadOutsideFormat(benchmark::State& state)
{
  const auto format = static_cast<ESiteFormat>(state.range(0));
  const auto count = static_cast<std::size_t>(state.range(1));
  std::vector<CPoint> sites;
  for (std::size_t i = 0; i < count; ++i)
    sites.emplace_back("Site " + std::to_string(i),
                       CLocator(50.0 + (i % 900) / 100.0, -5.0 + (i % 1000) / 100.0), 0);
  const std::string text = WriteSites(sites, format).Text;
  for (auto _ : state)
  {
    const CSiteFileRead read = ReadSiteBytes(text, format);
    if (read.Sites.size() != count)
      state.SkipWithError("wrong site count");
    benchmark::DoNotOptimize(read.Sites.data());
  }
  state.SetLabel(std::string(SiteFormatName(format)));
  state.counters["sites/s"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(ReadOutsideFormat)
    ->ArgsProduct({{static_cast<int>(ESiteFormat::Gpx), static_cast<int>(ESiteFormat::Kml),
                    static_cast<int>(ESiteFormat::GeoJson), static_cast<int>(ESiteFormat::Csv)},
                   {10000, 20000}})
    ->Unit(benchmark::kMillisecond);
} // namespace
