// Start-up cost of the site list: load a large file and read every site back
// by index in order, as the window does when it fills its list box.
#include "sites/SiteList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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
} // namespace
