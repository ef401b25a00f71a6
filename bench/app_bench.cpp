// One conversion request as a keystroke in the input field runs it: decimal
// input read, every field written, range and bearing from a set Home, and the
// height looked up in the demo tile (a fresh terrain reader, as always).
#include "app/VorlaneLogic.h"
#include "app/DetailsText.h"
#include "app/MapLogic.h"
#include "app/RequestListener.h"
#include "convert/InputForms.h"
#include "support/PlainWindow.h"
#include "ManyTiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

namespace
{
// What the open Details window does on each request, without its widgets.
class CDetailsListener : public CRequestListener
{
public:
  void RequestDone(const CRecord& record, const CLocator* home) override
  {
    const CLocator location =
        record.Valid ? CLocator(record.Latitude, record.Longitude) : CLocator();
    Details.Describe(location, home, false, Texts);
    benchmark::DoNotOptimize(Texts);
  }
  CDetails Details;
  CDetailTexts Texts;
};

// The window's logic over the sample data, decimal input, Home set by typing
// it and "Set as Home", then the location typed; the Details window's work on
// every request when details is set.
struct CTypedRequest
{
  CTypedRequest(bool details, const char* home, const char* here,
                const std::string& terrain = VORLANE_DATA_DIR)
    : Objects(std::string(VORLANE_DATA_DIR) + "/sites.dat", terrain), Logic(Window, Objects)
  {
    Window.Attach(&Logic);
    if (details)
      Logic.AddListener(Details);
    Window.FormatIndex = 2;
    Window.TypeBaseLocator(home);
    Logic.SetHomeClick();
    Window.TypeBaseLocator(here);
  }
  void Run(benchmark::State& state)
  {
    for (auto _ : state)
    {
      Logic.BaseLocatorChange();
      benchmark::DoNotOptimize(Window.Edits);
    }
  }
  CProcessObjects Objects;
  CPlainWindow Window;
  CDetailsListener Details; // outlives the logic that calls it
  CVorlaneLogic Logic;
};

void BM_RequestPerKeystroke(benchmark::State& state)
{
  // Home on Grouse Mountain, the location in Victoria: both in the demo tile.
  CTypedRequest request(state.range(0) != 0, "49.38 N 123.08 W", "48.4197 N 123.3702 W");
  if (request.Window.GetEditText(EEdit::Height) == "No Data" || !request.Window.IsShown(EShown::Range))
  {
    state.SkipWithError("demo tile or Home missing: not a full request");
    return;
  }
  request.Run(state);
}
// 0: the main window alone; 1: with the Details window open.
BENCHMARK(BM_RequestPerKeystroke)->Arg(0)->Arg(1)->Repetitions(10)->ReportAggregatesOnly(true);

// The Map window's view without its widgets: the read-out kept, painting
// left to the paint event that never comes here.
class CBenchMapView : public CMapView
{
public:
  bool IsOnScreen() const override { return OnScreen; }
  void Repaint() override {}
  void ShowReadOut(const CMapReadOut& readOut) override { benchmark::DoNotOptimize(readOut); }
  void FolderChanged(const std::string&) override {}
  bool OnScreen = false;
};

// What the Map's logic adds to a request: 0, the window closed (two positions
// kept); 1, open (the folder looked at, the read-out written; no drawing).
void BM_RequestWithMap(benchmark::State& state)
{
  CTypedRequest request(false, "49.38 N 123.08 W", "48.4197 N 123.3702 W");
  CBenchMapView view;
  view.OnScreen = state.range(0) != 0;
  CMapLogic map(view, request.Objects);
  map.Resized(1280, 800);
  if (view.OnScreen)
    map.Shown();
  request.Logic.AddListener(map);
  request.Run(state);
  request.Logic.RemoveListener(map);
}
BENCHMARK(BM_RequestWithMap)->Arg(0)->Arg(1)->Repetitions(10)->ReportAggregatesOnly(true);

// The same request with the sample data among a world set of SRTM tiles
// (14,000 sparse tiles of zeros, none where the location is): its cost must
// not grow with the folder.
void BM_RequestAmongManyTiles(benchmark::State& state)
{
  const std::filesystem::path folder = ManyTiles::MakeTempFolder("vorlane-app-world");
  for (const auto& entry : std::filesystem::directory_iterator(VORLANE_DATA_DIR))
    if (entry.is_regular_file())
      std::filesystem::create_hard_link(entry.path(), folder / entry.path().filename());
  // Not the cells of the demo GTOPO30 tile's sites, nor the sample SRTM tile's.
  ManyTiles::FillFolder(folder, ManyTiles::Cells(static_cast<int>(state.range(0))), false);
  // A folder changed within the last seconds is listed again by every
  // request; the user's folder is older than that.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  {
    CTypedRequest request(false, "49.38 N 123.08 W", "48.4197 N 123.3702 W", folder.string());
    if (request.Window.GetEditText(EEdit::Height) == "No Data")
      state.SkipWithError("demo tile missing: not a full request");
    else
      request.Run(state);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RequestAmongManyTiles)->Arg(0)->Arg(14000)->Unit(benchmark::kMicrosecond);

// The Details' share in Ireland, where the Irish Grid and ITM go through PROJ
// (no terrain tile there: the height reads No Data).
void BM_RequestInIreland(benchmark::State& state)
{
  // Home in Belfast, the location in Dublin.
  CTypedRequest request(state.range(0) != 0, "54.5973 N 5.9301 W", "53.3498 N 6.2603 W");
  if (state.range(0) != 0 && request.Details.Texts.IrishGrid == "Invalid")
  {
    state.SkipWithError("no Irish Grid reference: not a full Details request");
    return;
  }
  request.Run(state);
}
BENCHMARK(BM_RequestInIreland)->Arg(0)->Arg(1)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_ReadDecimalForm(benchmark::State& state)
{
  const std::string text = "48.4197 N 123.3702 W";
  double latitude = 0.0;
  double longitude = 0.0;
  for (auto _ : state)
  {
    ReadDecimalForm(text, latitude, longitude);
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
  }
}
BENCHMARK(BM_ReadDecimalForm);

void BM_ReadDmsForm(benchmark::State& state)
{
  const std::string text = "48 25 10.9 N 123 22 12.7 W";
  double latitude = 0.0;
  double longitude = 0.0;
  for (auto _ : state)
  {
    ReadDmsForm(text, latitude, longitude);
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
  }
}
BENCHMARK(BM_ReadDmsForm);
} // namespace
