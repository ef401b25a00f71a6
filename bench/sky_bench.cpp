// Every sun and moon field for 100,000 locations spread over the globe,
// Home set, through the one conversion as vorlane-cli runs it: the
// ephemeris of the instant and of its day is made once per run (its cost is
// in the first iteration's figure and in Ephemeris), then each location
// costs its own topocentric places and the day's crossings.
#include "app/SkyLogic.h"
#include "convert/Conversion.h"
#include "convert/Fields.h"
#include "sky/Sky.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t LocationCount = 100000;
constexpr UtcSeconds Instant = 1774017960; // 2026-03-20T14:46Z

std::vector<std::string> Locations()
{
  std::mt19937 random(11);
  std::uniform_real_distribution<double> latitude(-89.9, 89.9);
  std::uniform_real_distribution<double> longitude(-179.9, 179.9);
  std::vector<std::string> texts(LocationCount);
  for (std::string& text : texts)
    text = std::to_string(latitude(random)) + ", " + std::to_string(longitude(random));
  return texts;
}

std::vector<EField> SkyFields()
{
  std::vector<EField> fields;
  for (int i = static_cast<int>(EField::SunAzimuthDeg); i < FieldCount; ++i)
    fields.push_back(static_cast<EField>(i));
  return fields;
}

// The whole run: a new conversion, so the ephemeris is made each time too.
void AllSkyFields(benchmark::State& state)
{
  const std::vector<std::string> texts = Locations();
  CConversionOptions options;
  options.SkyInstant = Instant;
  for (auto _ : state)
  {
    CConversion conversion(options, SkyFields());
    std::string error;
    conversion.SetHome("IO91WM", error);
    CRecord record;
    for (const std::string& text : texts)
    {
      conversion.Convert(text, record);
      benchmark::DoNotOptimize(record.Sky.Moon.ElevationDeg);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(LocationCount));
}
BENCHMARK(AllSkyFields)->Unit(benchmark::kMillisecond);

void Ephemeris(benchmark::State& state)
{
  for (auto _ : state)
  {
    const CSkyInstant instant(Instant);
    const CSkyDay day(Instant);
    benchmark::DoNotOptimize(instant.Place(ESkyBody::Moon, 0.0, 0.0).ElevationDeg);
    benchmark::DoNotOptimize(day.Start());
  }
}
BENCHMARK(Ephemeris)->Unit(benchmark::kMillisecond);

// What the open Sky window adds to a keystroke's request: Home's day is kept,
// the location's places, crossings and texts are made afresh (the widgets'
// drawing not counted). Each request is a different location.
class CCountingView : public CSkyView
{
public:
  void ShowSky(const CSkyTexts& texts) override { Length += texts.Location.size(); }
  bool IsOnScreen() const override { return true; }
  std::size_t Length = 0;
};

UtcSeconds FixedClock() { return Instant; }

void SkyWindowRequest(benchmark::State& state)
{
  CConversion conversion(CConversionOptions(), {});
  std::vector<CRecord> records(1000);
  const std::vector<std::string> texts = Locations();
  for (std::size_t i = 0; i < records.size(); ++i)
    conversion.Convert(texts[i], records[i]);
  CCountingView view;
  CSkyLogic logic(view, FixedClock);
  const CLocator home(51.5, -0.12);
  logic.RequestDone(records[0], &home); // the ephemeris, made once
  std::size_t i = 0;
  for (auto _ : state)
  {
    logic.RequestDone(records[i], &home);
    i = (i + 1) % records.size();
  }
  benchmark::DoNotOptimize(view.Length);
}
BENCHMARK(SkyWindowRequest)->Unit(benchmark::kMicrosecond);
} // namespace
