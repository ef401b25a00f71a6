// The Sites from Home and Horizon windows' logic against plain views: what
// is shown when, results of an old Home never shown under a new one, cancel,
// sort and copy, over the demo tile in data/.
#include "ProfileSites.h"
#include "app/ReachLogic.h"
#include "app/VorlaneLogic.h"
#include "convert/Conversion.h"
#include "paths/Path.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
// Posted closures wait here until the test runs them, as a window's event
// loop would.
struct CQueue
{
  // Poster's closures may run on the background job's thread while RunOne pops on the test thread,
  // so every access to Calls holds this lock.
  std::mutex Lock;
  std::deque<std::function<void()>> Calls;

  // The closure keeps a raw this, so the queue must outlive whatever logic holds the poster;
  // CSitesApp declares Queue before Logic for that reason.
  CBackgroundJob::CPoster Poster()
  {
    return [this](std::function<void()> call) {
      const std::lock_guard<std::mutex> hold(Lock);
      Calls.push_back(std::move(call));
    };
  }
  // Runs the oldest posted call and returns true, or returns false at once when nothing is
  // waiting.
  bool RunOne()
  {
    std::function<void()> call;
    {
      // Only the pop is done under the lock; the call itself runs after the lock is released, so a
      // call that posts again cannot block on Lock.
      const std::lock_guard<std::mutex> hold(Lock);
      if (Calls.empty())
        return false;
      call = std::move(Calls.front());
      Calls.pop_front();
    }
    call();
    return true;
  }
  // Runs posted calls until done() holds, for at most a while.
  bool RunUntil(const std::function<bool()>& done)
  {
    // A 60-second deadline lets a hung computation end as a failed assertion instead of a hung
    // test; when the queue is empty it sleeps 1 ms rather than spinning.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
      if (!RunOne())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Once done() holds, whatever was already posted still runs, so results posted next to the
    // last Busy change also reach the view. With done() always true, as in the cancel test, this
    // is the only loop that runs.
    while (RunOne())
    {
    }
    // Checked again, so a timeout reports false even if draining made no difference.
    return done();
  }
};

// Done and Total start at -1 so a test can tell that ShowProgress was never called; OnScreen
// starts true, so the logic computes unless a test hides the view.
struct CPlainProgress
{
  std::string Status;
  int Done = -1, Total = -1;
  bool Busy = false;
  bool OnScreen = true;
};

// Keeps only the arguments of the most recent call to each method, which is all the assertions
// read.
struct CSitesView : CSitesFromHomeView
{
  CPlainProgress P;
  std::vector<CSiteReach> Rows;
  EReachColumn Column = EReachColumn::Name;
  bool Ascending = true;
  std::string Clipboard;
  void ShowStatus(const std::string& words) override { P.Status = words; }
  void ShowProgress(int done, int total, bool busy) override { P.Done = done, P.Total = total, P.Busy = busy; }
  bool IsOnScreen() const override { return P.OnScreen; }
  void ShowRows(const std::vector<CSiteReach>& rows, EReachColumn column, bool ascending) override
  {
    Rows = rows, Column = column, Ascending = ascending;
  }
  void SetClipboard(const std::string& text) override { Clipboard = text; }
};

// Draws counts calls to ShowHorizon, so a test can tell a redrawn horizon from an update that only
// moved the bearing mark.
struct CHorizonPlainView : CHorizonView
{
  CPlainProgress P;
  CHorizon Horizon;
  std::optional<double> Bearing;
  int Draws = 0;
  void ShowStatus(const std::string& words) override { P.Status = words; }
  void ShowProgress(int done, int total, bool busy) override { P.Done = done, P.Total = total, P.Busy = busy; }
  bool IsOnScreen() const override { return P.OnScreen; }
  void ShowHorizon(const CHorizon& horizon) override { Horizon = horizon, ++Draws; }
  void ShowBearing(std::optional<double> bearing) override { Bearing = bearing; }
};

// Builds a record with Valid set and only a position; the horizon test passes a default CRecord
// where it needs one without a location.
CRecord At(double lat, double lon)
{
  CRecord record;
  record.Valid = true;
  record.Latitude = lat;
  record.Longitude = lon;
  return record;
}

// The first two entries of ProfileSummits, with west longitudes written as negative degrees.
const CLocator IslandSummit(49.61248, -125.41667);
const CLocator Coast(49.9186, -122.95);

// Member order matters: Folder, Objects, Queue and View are built before Logic and destroyed after
// it, so the logic never outlives the view, the queue or the objects it was given.
struct CSitesApp
{
  CScratchFolder Folder{"vorlane-reach"};
  std::unique_ptr<CProcessObjects> Objects;
  CQueue Queue;
  CSitesView View;
  CProfileOptions Options;
  CProfileOptionError Refusal;
  std::unique_ptr<CSitesFromHomeLogic> Logic;

  explicit CSitesApp(const std::string& terrain = VORLANE_DATA_DIR)
  {
    // Three readable summits plus one entry whose location cannot be read, giving four sites of
    // which one has no location; the name holds a comma and quotes to exercise CSV quoting.
    Folder.Write("sites.dat", std::string(ProfileSummits) + "[Broken, \"odd\"]\nloc=ZZ\n");
    Objects = std::make_unique<CProcessObjects>(Folder.Path("sites.dat"), terrain);
    // Each computation asks this callback for the options: it copies Options and returns Refusal,
    // so a test steers both by assigning them between calls.
    Logic = std::make_unique<CSitesFromHomeLogic>(
        View, *Objects,
        [this](CProfileOptions& options) {
          options = Options;
          return Refusal;
        },
        Queue.Poster());
  }
  bool Finish()
  {
    return Queue.RunUntil([this] { return !Logic->Busy(); });
  }
  // Computes, synchronously and over the same site list, options and terrain folder, the rows the
  // logic should end up showing.
  std::vector<CSiteReach> Expected(const CLocator& home)
  {
    std::vector<CReachSite> sites;
    for (int i = 0; i < Objects->SiteList.GetCount(); ++i)
      sites.push_back({Objects->SiteList.GetPoint(i).GetName(), Objects->SiteList.GetPoint(i).GetLocation()});
    CTerrainSources terrain(Objects->TerrainDirectory, ETerrainReading::Cached);
    std::vector<CSiteReach> rows;
    CProfileOptionError error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(ComputeSiteReaches(home, sites, Options, terrain, rows, error));
    return rows;
  }
};

void ExpectSameRows(const std::vector<CSiteReach>& shown, const std::vector<CSiteReach>& expected)
{
  // ASSERT stops here on a size mismatch, before the loop indexes past the end of either vector.
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i)
  {
    EXPECT_EQ(shown[i].Name, expected[i].Name);
    EXPECT_EQ(shown[i].Valid, expected[i].Valid);
    EXPECT_DOUBLE_EQ(shown[i].RangeKm, expected[i].RangeKm);
    EXPECT_EQ(shown[i].Verdict, expected[i].Verdict);
    EXPECT_DOUBLE_EQ(shown[i].WorstClearanceM, expected[i].WorstClearanceM);
  }
}
} // namespace

TEST(SitesFromHomeLogic, FollowsHomeAndNeverShowsAnOldHomesRows)
{
  CSitesApp app;
  // No Home yet: the refresh only states that, and no rows are shown.
  app.Logic->Refresh();
  EXPECT_EQ(app.View.P.Status, ReachNoHomeWords);
  EXPECT_TRUE(app.View.Rows.empty());

  const CRecord record = At(48.5, -123.5);
  app.Logic->RequestDone(record, &IslandSummit);
  // Busy from the moment a Home is given, before the queue has run anything.
  EXPECT_TRUE(app.View.P.Busy);
  // A new Home before the first is done: only the new one's rows appear.
  app.Logic->RequestDone(record, &Coast);
  ASSERT_TRUE(app.Finish());
  ExpectSameRows(app.View.Rows, app.Expected(Coast));
  EXPECT_FALSE(app.View.P.Busy);
  EXPECT_NE(app.View.P.Status.find("4 sites from Home"), std::string::npos) << app.View.P.Status;
  EXPECT_NE(app.View.P.Status.find("1 without a location"), std::string::npos);

  // The same Home again computes nothing; another option does.
  app.Logic->RequestDone(record, &Coast);
  EXPECT_FALSE(app.Logic->Busy());
  app.Options.FrequencyMHz = 10000;
  app.Options.HomeAntennaM = 200;
  // Changing options does not by itself restart anything; the refresh notices the difference and
  // clears the rows before the new result arrives.
  app.Logic->Refresh();
  EXPECT_TRUE(app.View.Rows.empty()) << "the old options' rows must go at once";
  ASSERT_TRUE(app.Finish());
  ExpectSameRows(app.View.Rows, app.Expected(Coast));

  // Home cleared: nothing stays.
  app.Logic->RequestDone(record, nullptr);
  EXPECT_TRUE(app.View.Rows.empty());
  EXPECT_EQ(app.View.P.Status, ReachNoHomeWords);
}

TEST(SitesFromHomeLogic, HiddenComputesNothingAndBadOptionsAreSaid)
{
  CSitesApp app;
  // Hidden views get no work and no status at all.
  app.View.P.OnScreen = false;
  app.Logic->RequestDone(At(1, 1), &Coast);
  EXPECT_FALSE(app.Logic->Busy());
  EXPECT_TRUE(app.View.P.Status.empty());

  app.View.P.OnScreen = true;
  // A refusal from the options callback is turned into a sentence naming the Path Profile window
  // and the field.
  app.Refusal = {EProfileField::Frequency, "must be a positive number"};
  app.Logic->Refresh();
  EXPECT_FALSE(app.Logic->Busy());
  EXPECT_EQ(app.View.P.Status, "In the Path Profile window, the frequency must be a positive number.");
  app.Refusal = {};
  app.Logic->Refresh();
  ASSERT_TRUE(app.Finish());
  EXPECT_EQ(app.View.Rows.size(), 4u);
}

TEST(SitesFromHomeLogic, CancelStopsAndRecomputeStartsAgain)
{
  CSitesApp app;
  app.Logic->RequestDone(At(1, 1), &Coast);
  app.Logic->Cancel();
  EXPECT_FALSE(app.Logic->Busy());
  EXPECT_EQ(app.View.P.Status, ReachCancelledWords);
  // Whatever the worker had posted is dropped.
  app.Queue.RunUntil([] { return true; });
  EXPECT_TRUE(app.View.Rows.empty());
  EXPECT_EQ(app.View.P.Status, ReachCancelledWords);
  // Nothing changed: a refresh leaves it cancelled.
  app.Logic->Refresh();
  EXPECT_FALSE(app.Logic->Busy());
  app.Logic->Recompute();
  ASSERT_TRUE(app.Finish());
  EXPECT_EQ(app.View.Rows.size(), 4u);
}

TEST(SitesFromHomeLogic, ATileAddedToTheFolderComputesAgain)
{
  // A terrain folder of its own, so the test can add a tile part-way through.
  CTileFolder terrain;
  CSitesApp app(terrain.Dir());
  app.Logic->RequestDone(At(1, 1), &Coast);
  ASSERT_TRUE(app.Finish());
  app.Logic->Refresh();
  EXPECT_FALSE(app.Logic->Busy());
  // 2 bytes for each of 1201 by 1201 samples, the size of a 3-arc-second .hgt tile; N49W123 covers
  // the Coast summit at 49.92 N 122.95 W.
  terrain.Write("N49W123.hgt", std::string(2 * 1201 * 1201, '\0'));
  app.Logic->Refresh();
  // The new file alone, with Home and options unchanged, is enough to start a new computation.
  EXPECT_TRUE(app.Logic->Busy());
  ASSERT_TRUE(app.Finish());
}

TEST(SitesFromHomeLogic, SortsByAnyColumnAndCopiesWhatIsShown)
{
  CSitesApp app;
  app.Logic->RequestDone(At(1, 1), &IslandSummit);
  ASSERT_TRUE(app.Finish());
  // The first SortBy on a column sorts ascending; SortBy on the same column again flips the
  // direction.
  app.Logic->SortBy(EReachColumn::Range);
  EXPECT_EQ(app.View.Column, EReachColumn::Range);
  EXPECT_TRUE(app.View.Ascending);
  ASSERT_EQ(app.View.Rows.size(), 4u);
  EXPECT_EQ(app.View.Rows[0].Name, "Vancouver Island summit"); // Home itself, 0 km
  // The site without a location sorts after all valid ones, so the range check below covers only
  // the first three rows.
  EXPECT_FALSE(app.View.Rows[3].Valid);
  for (std::size_t i = 1; i < 3; ++i)
    EXPECT_LE(app.View.Rows[i - 1].RangeKm, app.View.Rows[i].RangeKm);
  app.Logic->SortBy(EReachColumn::Range);
  EXPECT_FALSE(app.View.Ascending);
  EXPECT_GE(app.View.Rows[0].RangeKm, app.View.Rows[1].RangeKm);
  app.Logic->Copy();
  EXPECT_EQ(app.View.Clipboard, ReachCsv(app.View.Rows));
  // The name field is quoted with its inner quotes doubled, range and bearing are left empty, and
  // the verdict reads invalid.
  EXPECT_NE(app.View.Clipboard.find("\"Broken, \"\"odd\"\"\",,,invalid"), std::string::npos)
      << app.View.Clipboard;
  // A new result keeps the order chosen.
  app.Options.EarthFactor = 1;
  app.Logic->Refresh();
  ASSERT_TRUE(app.Finish());
  EXPECT_GE(app.View.Rows[0].RangeKm, app.View.Rows[1].RangeKm);
}

TEST(HorizonLogic, ComputesAroundHomeAndMarksTheBearing)
{
  CScratchFolder folder("vorlane-horizon");
  folder.Write("sites.dat", ProfileSummits);
  CProcessObjects objects(folder.Path("sites.dat"), VORLANE_DATA_DIR);
  CQueue queue;
  CHorizonPlainView view;
  CProfileOptions options;
  options.HomeAntennaM = 20;
  CHorizonLogic logic(
      view, objects,
      [&](CProfileOptions& o) {
        o = options;
        return CProfileOptionError();
      },
      queue.Poster());
  const CRecord location = At(Coast.GetLatitude(), Coast.GetLongitude());
  logic.RequestDone(location, &IslandSummit);
  // The bearing mark is set synchronously by RequestDone, before any posted call has run.
  ASSERT_TRUE(view.Bearing.has_value());
  double range = 0, bearing = 0;
  // The mark is the bearing from Home to the entered location.
  CPath(IslandSummit, Coast).GetRangeAndBearing(range, bearing);
  EXPECT_DOUBLE_EQ(*view.Bearing, bearing);
  ASSERT_TRUE(queue.RunUntil([&] { return !logic.Busy(); }));
  ASSERT_EQ(view.Horizon.Radials.size(), 360u);

  // The same as computed directly.
  CTerrainSources terrain(VORLANE_DATA_DIR, ETerrainReading::Cached);
  CHorizonOptions horizonOptions;
  horizonOptions.Profile = options;
  CHorizon direct;
  CProfileOptionError error;
  ASSERT_TRUE(ComputeHorizon(IslandSummit, horizonOptions, terrain, direct, error));
  // Every 45th radial, eight in all, is compared with the direct computation.
  for (std::size_t i = 0; i < 360; i += 45)
    EXPECT_DOUBLE_EQ(view.Horizon.Radials[i].ElevationDeg, direct.Radials[i].ElevationDeg);
  EXPECT_NE(view.P.Status.find("highest"), std::string::npos) << view.P.Status;

  // Another location moves only the mark.
  const int draws = view.Draws;
  // Same Home and options with another location: no job starts and Draws stays unchanged; only the
  // mark moves.
  logic.RequestDone(At(0, 0), &IslandSummit);
  EXPECT_FALSE(logic.Busy());
  EXPECT_EQ(view.Draws, draws);
  ASSERT_TRUE(view.Bearing.has_value());
  // A record without a location clears the mark.
  logic.RequestDone(CRecord(), &IslandSummit);
  EXPECT_FALSE(view.Bearing.has_value());

  // Seven bytes: three for "0.0", two for the UTF-8 degree sign, then the colon and a space.
  EXPECT_EQ(HorizonReadOut(direct.Radials[0]).substr(0, 7), "0.0\u00B0: ");
}
