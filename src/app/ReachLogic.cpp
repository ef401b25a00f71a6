/*
 * Runs the shared follow, compute and show cycle of the two reach windows, and the two windows'
 * own work and summaries. CReachFollower keeps Home and builds a key from Home's coordinates, the
 * profile options and a stamp of the terrain folder. It starts work only when the window is on
 * screen and the key differs from DoneKey; an empty key clears the view and shows why instead.
 * StartOver hands a compute function to the background job, which makes its own terrain reader,
 * and gets back a closure that shows the result on the window's thread. CSitesFromHomeLogic keeps
 * its rows in the last chosen sort order, and CHorizonLogic also marks the location's bearing on
 * every request.
 */
#include "app/ReachLogic.h"

#include "app/VorlaneLogic.h"
#include "convert/Conversion.h"
#include "paths/Path.h"
#include "sites/Point.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
// Extensions that count as terrain tiles; they are compared with the lower-cased extension, so
// ".HGT" matches too.
const char* const TileExtensions[] = {".hgt", ".zip", ".tif", ".tiff", ".hdr", ".dem"};

// std::to_chars ignores the user's locale, so Fixed(2.5, 1) is "2.5", never "2,5". A buffer that
// is too small gives an empty string.
std::string Fixed(double value, int decimals)
{
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// Shortest text that reads back as the same double (0.1 gives "0.1"), so any change of value
// changes the key built from it.
std::string Exact(double value)
{
  char buffer[64];
  const auto [end, code] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// The cast to unsigned char keeps negative char values away from std::tolower. Only single bytes
// are lowered.
std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Degrees(135, 1) gives "135.0°".
std::string Degrees(double value, int decimals) { return Fixed(value, decimals) + "\u00B0"; }

constexpr int CoordinateDecimals = 5;
} // namespace

// One line "name:size:time" per tile, sorted so that listing order does not change the stamp. A
// size or time that cannot be read becomes "-", and a folder that cannot be listed gives
// "unlisted". A folder with no tiles gives an empty stamp.
std::string TerrainFolderStamp(const std::string& directory, const char* alsoExtension)
{
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::error_code error;
  fs::directory_iterator it(directory, error);
  if (error)
    return "unlisted";
  // increment(error) reports an iteration failure in error instead of throwing.
  for (; it != fs::directory_iterator(); it.increment(error))
  {
    if (error)
      return "unlisted";
    const fs::path& path = it->path();
    const std::string extension = Lower(path.extension().string());
    // Skips files whose extension is neither a tile extension nor alsoExtension.
    if (std::find(std::begin(TileExtensions), std::end(TileExtensions), extension) ==
            std::end(TileExtensions) &&
        (alsoExtension == nullptr || extension != alsoExtension))
      continue;
    std::error_code sizeError;
    std::error_code timeError;
    const auto size = fs::file_size(path, sizeError);
    const auto time = fs::last_write_time(path, timeError);
    entries.push_back(path.filename().string() + ":" +
                      (sizeError ? "-" : std::to_string(size)) + ":" +
                      (timeError ? "-" : std::to_string(time.time_since_epoch().count())));
  }
  std::sort(entries.begin(), entries.end());
  std::string stamp;
  for (const std::string& entry : entries)
    stamp += entry + '\n';
  return stamp;
}

CReachFollower::CReachFollower(CReachProgressView& view, const CProcessObjects& objects,
                               CProfileOptionsSource options, CBackgroundJob::CPoster poster)
  : View(view), Objects(objects), Job(std::move(poster)), Options(std::move(options))
{
  // Home is taken only when it is set and valid; otherwise Refresh shows ReachNoHomeWords.
  if (objects.HomeSet && objects.HomeLocator.IsValid())
    Home = objects.HomeLocator;
}

CReachFollower::~CReachFollower() = default;

void CReachFollower::RequestDone(const CRecord& record, const CLocator* home)
{
  // Goes through the virtual Follow, so CHorizonLogic can mark the bearing before the base class
  // refreshes.
  Follow(record, home);
}

void CReachFollower::Follow(const CRecord&, const CLocator* home)
{
  // The base class ignores the record. A null home empties Home, so the next Refresh clears the
  // view.
  Home = home != nullptr ? std::optional<CLocator>(*home) : std::nullopt;
  Refresh();
}

// An empty result means nothing can be computed, and why says what stops it; otherwise options are
// filled from the Path Profile fields. Example key: "49.4 -123.35 10 2 144 1.333\n" followed by
// the folder stamp.
std::string CReachFollower::Key(std::string& why, CProfileOptions& options) const
{
  if (!Home)
  {
    why = ReachNoHomeWords;
    return "";
  }
  if (const CProfileOptionError error = Options(options); error.IsError())
  {
    why = "In the Path Profile window, " + error.Text() + ".";
    return "";
  }
  return Exact(Home->GetLatitude()) + " " + Exact(Home->GetLongitude()) + " " +
         Exact(options.HomeAntennaM) + " " + Exact(options.OtherAntennaM) + " " +
         Exact(options.FrequencyMHz) + " " + Exact(options.EarthFactor) + "\n" +
         TerrainFolderStamp(Objects.TerrainDirectory);
}

void CReachFollower::Refresh()
{
  // A hidden window does nothing here and keeps DoneKey; showing it calls Refresh again.
  if (!View.IsOnScreen())
    return;
  std::string why;
  CProfileOptions options;
  const std::string key = Key(why, options);
  if (key.empty())
  {
    // DoneKey is cleared as well, so the same inputs start the work again once they become usable.
    Job.Cancel();
    DoneKey.clear();
    Clear();
    View.ShowProgress(0, 0, false);
    View.ShowStatus(why);
    return;
  }
  // The same inputs as those shown or being computed, so a repeated request with the same Home and
  // options starts nothing.
  if (key == DoneKey)
    return;
  Job.Cancel();
  // DoneKey is set before Start, so a Refresh during the new work sees it as already running.
  DoneKey = key;
  Clear();
  View.ShowStatus("Computing\u2026");
  View.ShowProgress(0, 0, true);
  Start(*Home, options, Objects.TerrainDirectory);
}

void CReachFollower::Recompute()
{
  // With DoneKey empty, the key comparison in Refresh fails and the work starts again; an empty
  // key still only shows why.
  DoneKey.clear();
  Refresh();
}

void CReachFollower::Cancel()
{
  // With nothing running, Cancel leaves the shown result in place.
  if (!Job.Busy())
    return;
  // DoneKey is kept, so a Refresh with the same inputs stays idle; only Recompute starts again, as
  // ReachCancelledWords tells the user.
  Job.Cancel();
  Clear();
  View.ShowProgress(0, 0, false);
  View.ShowStatus(ReachCancelledWords);
}

void CReachFollower::StartOver(const std::string& folder, CCompute compute, const std::string& unit)
{
  // Builds a closure for the window's thread that stops the bar and shows words; words is captured
  // by value because the closure runs later.
  auto failed = [this](const std::string& words) -> std::function<void()> {
    return [this, words] {
      View.ShowProgress(0, 0, false);
      View.ShowStatus(words);
    };
  };
  Job.Start(
      [folder, compute = std::move(compute),
       failed](const CBackgroundJob::CProgress& progress) -> std::function<void()> {
        try
        {
          // Its own reader: the terrain readers serve one thread each.
          CTerrainSources terrain(folder, ETerrainReading::Cached, nullptr, nullptr, EFolderStamp::NotTaken);
          CProfileOptionError error;
          // compute hands back the closure that shows its result, or an empty one when it refused.
          std::function<void()> done = compute(terrain, progress, error);
          // An option error wins over whatever closure compute handed back.
          if (error.IsError())
            return failed("In the Path Profile window, " + error.Text() + ".");
          return done;
        }
        catch (const CTerrainHeaderError& error)
        {
          // A malformed tile header becomes the status line instead of leaving the worker as an
          // exception.
          return failed(error.what());
        }
      },
      [this, unit](int done, int total) {
        // For example done 12, total 40 and unit "sites" show "Computing: 12 of 40 sites…".
        View.ShowProgress(done, total, true);
        View.ShowStatus("Computing: " + std::to_string(done) + " of " + std::to_string(total) +
                        " " + unit + "\u2026");
      });
}

CSitesFromHomeLogic::CSitesFromHomeLogic(CSitesFromHomeView& view, const CProcessObjects& objects,
                                         CProfileOptionsSource options,
                                         CBackgroundJob::CPoster poster)
  : CReachFollower(view, objects, std::move(options), std::move(poster)), SitesView(view)
{
}

void CSitesFromHomeLogic::Clear()
{
  Table.clear();
  // The empty rows still carry the current sort marks.
  ShowTable();
}

void CSitesFromHomeLogic::ShowTable()
{
  // Until a sort is chosen, the rows are in list order and the mark is ascending on SortColumn's
  // default, Name.
  SitesView.ShowRows(Table, SortColumn, Sorted ? SortAscending : true);
}

void CSitesFromHomeLogic::SortBy(EReachColumn column)
{
  // Sorted by Name ascending, a click on Name gives descending; a click on Range, or the first
  // sort of all, gives ascending.
  SortBy(column, Sorted && column == SortColumn ? !SortAscending : true);
}

void CSitesFromHomeLogic::SortBy(EReachColumn column, bool ascending)
{
  SortAscending = ascending;
  SortColumn = column;
  Sorted = true;
  // Sorts Table in place, so Copy and Rows follow the order shown.
  SortReaches(Table, SortColumn, SortAscending);
  ShowTable();
}

void CSitesFromHomeLogic::Copy() { SitesView.SetClipboard(ReachCsv(Table)); }

void CSitesFromHomeLogic::Start(const CLocator& home, const CProfileOptions& options,
                                const std::string& folder)
{
  std::vector<CReachSite> sites;
  // The worker gets a copy of each site's name and location; it does not read the site list.
  for (int i = 0; i < Objects.SiteList.GetCount(); ++i)
  {
    const CPoint point = Objects.SiteList.GetPoint(i);
    sites.push_back({point.GetName(), point.GetLocation()});
  }
  StartOver(
      folder,
      [this, home, options, sites = std::move(sites)](
          CTerrainSources& terrain, const CBackgroundJob::CProgress& progress,
          CProfileOptionError& error) -> std::function<void()> {
        // Held by shared_ptr so that the std::function closure stays copyable; its rows are moved
        // out on the window's thread.
        auto rows = std::make_shared<std::vector<CSiteReach>>();
        if (!ComputeSiteReaches(home, sites, options, terrain, *rows, error, progress))
          return {};
        // Runs on the window's thread.
        return [this, rows] { ShowResult(std::move(*rows)); };
      },
      "sites");
}

void CSitesFromHomeLogic::ShowResult(std::vector<CSiteReach> rows)
{
  Table = std::move(rows);
  // New results keep the sort order the user chose.
  if (Sorted)
    SortReaches(Table, SortColumn, SortAscending);
  ShowTable();
  // Indexed by verdict in the order of the words below: clear, Fresnel obstructed, blocked. Rows
  // without a location are counted apart. Example: 10 rows, 6 clear, 2 obstructed, 1 blocked and 1
  // invalid give "10 sites from Home: 6 clear, 2 Fresnel obstructed, 1 blocked, 1 without a
  // location.".
  int counts[3] = {};
  int invalid = 0;
  int incomplete = 0;
  for (const CSiteReach& row : Table)
  {
    if (!row.Valid)
      ++invalid;
    else
      ++counts[static_cast<int>(row.Verdict)];
    // Incomplete rows are counted over all rows, invalid ones included.
    incomplete += row.Incomplete ? 1 : 0;
  }
  std::string words = std::to_string(Table.size()) + " sites from Home: " +
                      std::to_string(counts[0]) + " clear, " + std::to_string(counts[1]) +
                      " Fresnel obstructed, " + std::to_string(counts[2]) + " blocked";
  if (invalid > 0)
    words += ", " + std::to_string(invalid) + " without a location";
  if (incomplete > 0)
    words += "; " + std::to_string(incomplete) +
             " paths cross ground with no terrain height (counted as 0 m)";
  // A full bar that is not busy, so Recompute is offered.
  View.ShowProgress(static_cast<int>(Table.size()), static_cast<int>(Table.size()), false);
  View.ShowStatus(words + ".");
}

std::string HorizonReadOut(const CHorizonRadial& radial)
{
  // Hemisphere letters come from the sign and the absolute value is printed: a longitude of
  // -123.35 reads "123.35000 W".
  const double lat = radial.Latitude;
  const double lon = radial.Longitude;
  std::string text = Degrees(radial.AzimuthDeg, 1) + ": " + Degrees(radial.ElevationDeg, 3) +
                     " at " + Fixed(radial.DistanceKm, 1) + " km (" +
                     Fixed(std::fabs(lat), CoordinateDecimals) + (lat < 0 ? " S " : " N ") +
                     Fixed(std::fabs(lon), CoordinateDecimals) + (lon < 0 ? " W), " : " E), ") +
                     HorizonGroundText(radial.Ground);
  if (radial.AllSea)
    text += ", sea all the way";
  if (radial.Incomplete)
    text += ", some ground with no terrain height";
  return text;
}

CHorizonLogic::CHorizonLogic(CHorizonView& view, const CProcessObjects& objects,
                             CProfileOptionsSource options, CBackgroundJob::CPoster poster)
  : CReachFollower(view, objects, std::move(options), std::move(poster)), HorizonView(view)
{
}

void CHorizonLogic::Clear()
{
  // An empty horizon, which the view draws as nothing.
  Shown = CHorizon();
  HorizonView.ShowHorizon(Shown);
}

void CHorizonLogic::Follow(const CRecord& record, const CLocator* home)
{
  // A bearing is marked only with Home, a valid location and a range of at least
  // HomePathMinRangeKm; otherwise none, which removes the mark.
  std::optional<double> bearing;
  const CLocator location = record.Location();
  if (home != nullptr && location.IsValid())
  {
    double range = 0.0;
    double degrees = 0.0;
    CPath(*home, location).GetRangeAndBearing(range, degrees);
    if (range >= HomePathMinRangeKm)
      bearing = degrees;
  }
  // The bearing needs no recomputation, so it is shown before the base Follow, which may clear the
  // horizon or start work again.
  HorizonView.ShowBearing(bearing);
  CReachFollower::Follow(record, home);
}

void CHorizonLogic::Start(const CLocator& home, const CProfileOptions& options,
                          const std::string& folder)
{
  // Only Profile is set; the other horizon options, such as RangeKm, keep their defaults.
  CHorizonOptions horizonOptions;
  horizonOptions.Profile = options;
  StartOver(
      folder,
      [this, home, horizonOptions](CTerrainSources& terrain,
                                   const CBackgroundJob::CProgress& progress,
                                   CProfileOptionError& error) -> std::function<void()> {
        // shared_ptr for the same reason as the site rows: a copyable closure that moves the
        // result out.
        auto horizon = std::make_shared<CHorizon>();
        if (!ComputeHorizon(home, horizonOptions, terrain, *horizon, error, progress))
          return {};
        return [this, horizon] { ShowResult(std::move(*horizon)); };
      },
      "bearings");
}

void CHorizonLogic::ShowResult(CHorizon horizon)
{
  Shown = std::move(horizon);
  HorizonView.ShowHorizon(Shown);
  // Among equal elevations max_element gives the first radial; with no radials it gives end().
  const auto highest = std::max_element(
      Shown.Radials.begin(), Shown.Radials.end(),
      [](const CHorizonRadial& a, const CHorizonRadial& b) { return a.ElevationDeg < b.ElevationDeg; });
  int sea = 0;
  int incomplete = 0;
  for (const CHorizonRadial& radial : Shown.Radials)
  {
    sea += radial.AllSea ? 1 : 0;
    incomplete += radial.Incomplete ? 1 : 0;
  }
  // For example AntennaTopM 123.4, antenna 10, k 1.333 and range 100 give "Seen from 123 m
  // (antenna 10.0 m), k 1.33, to 100 km".
  std::string words = "Seen from " + Fixed(Shown.AntennaTopM, 0) + " m (antenna " +
                      Fixed(Shown.Options.Profile.HomeAntennaM, 1) + " m), k " +
                      Fixed(Shown.Options.Profile.EarthFactor, 2) + ", to " +
                      Fixed(Shown.Options.RangeKm, 0) + " km";
  if (highest != Shown.Radials.end())
    words += ": highest " + Degrees(highest->ElevationDeg, 2) + " at " +
             Degrees(highest->AzimuthDeg, 0);
  if (!Shown.HomeHasHeight)
    words += "; no terrain height at Home (0 m)";
  if (sea > 0)
    words += "; " + std::to_string(sea) + " bearings over sea only";
  if (incomplete > 0)
    words += "; " + std::to_string(incomplete) +
             " bearings cross ground with no terrain height (0 m)";
  // 1 of 1 and not busy: the bar is full and Recompute is offered.
  View.ShowProgress(1, 1, false);
  View.ShowStatus(words + ".");
}
