// The logic of the two windows that compute from Home over many paths,
// without any toolkit: "Sites from Home" (a table of every site of the list:
// range, bearing, the profile's verdict and worst clearance) and "Horizon"
// (the terrain horizon around Home, the location's bearing marked). Both
// take the Path Profile window's antennas, frequency and k, compute on a
// worker thread with terrain readers of its own (CBackgroundJob), show
// progress and can be cancelled; they compute again when Home, those
// options or the terrain folder change, and only while on screen. Nothing
// stale is shown: what was computed for another Home or other options is
// cleared as soon as the change is seen. Units: km, metres and degrees.
// Failures are words in the view; a malformed tile header is caught on the
// worker and shown as words.
#pragma once

#include "app/BackgroundJob.h"
#include "app/RequestListener.h"
#include "locator/Locator.h"
#include "paths/Horizon.h"
#include "paths/SiteReach.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CProcessObjects;
class CTerrainSources;

// The options as the Path Profile window holds them now; an error when a
// field does not read.
using CProfileOptionsSource = std::function<CProfileOptionError(CProfileOptions&)>;

inline const std::string ReachNoHomeWords = "Home is not set: choose a location and press Set as Home.";
inline const std::string ReachCancelledWords = "Cancelled. Press Recompute to start again.";

// What a computation depends on, to tell when it is out of date: Home, the
// options and the terrain folder's tiles (names, sizes, times); files with
// alsoExtension (lower case, ".mbtiles") count too.
std::string TerrainFolderStamp(const std::string& directory, const char* alsoExtension = nullptr);

// The common part of the two windows' views.
class CReachProgressView
{
public:
  virtual ~CReachProgressView() = default;
  // One line over the table or plot: what is shown, or why nothing is.
  virtual void ShowStatus(const std::string& words) = 0;
  // busy: the bar shows done of total and Cancel is offered; else Recompute.
  virtual void ShowProgress(int done, int total, bool busy) = 0;
  // Whether the window is on screen: a hidden one is not computed for.
  virtual bool IsOnScreen() const = 0;
};

// Home, options and folder as last seen, and whether the work for them is
// done, running or was cancelled.
class CReachFollower : public CRequestListener
{
public:
  CReachFollower(CReachProgressView& view, const CProcessObjects& objects,
                 CProfileOptionsSource options, CBackgroundJob::CPoster poster);
  ~CReachFollower() override;

  void RequestDone(const CRecord& record, const CLocator* home) override;
  // Shown, or an option changed: computes again if anything it depends on
  // changed since (nothing while hidden).
  void Refresh();
  // Recompute: starts again whatever changed or not.
  void Recompute();
  void Cancel();
  bool Busy() const { return Job.Busy(); }

protected:
  // Clears what is shown: it no longer holds.
  virtual void Clear() = 0;
  // Starts the work for home with options, terrain read from folder.
  virtual void Start(const CLocator& home, const CProfileOptions& options,
                     const std::string& folder) = 0;
  virtual void Follow(const CRecord& record, const CLocator* home);
  // Runs compute on the worker over its own terrain reader of folder; what
  // compute hands back runs on the window's thread. Its refusal, or a
  // malformed tile header, becomes words; progress counts the unit ("sites").
  using CCompute = std::function<std::function<void()>(
      CTerrainSources& terrain, const CBackgroundJob::CProgress& progress, CProfileOptionError& error)>;
  void StartOver(const std::string& folder, CCompute compute, const std::string& unit);

  CReachProgressView& View;
  const CProcessObjects& Objects;
  CBackgroundJob Job;

private:
  std::string Key(std::string& why, CProfileOptions& options) const;

  CProfileOptionsSource Options;
  std::optional<CLocator> Home;
  std::string DoneKey; // what the rows or plot shown, or the work running, are for
};

class CSitesFromHomeView : public CReachProgressView
{
public:
  // The rows in the order shown; the sort column and direction to mark.
  virtual void ShowRows(const std::vector<CSiteReach>& rows, EReachColumn column,
                        bool ascending) = 0;
  virtual void SetClipboard(const std::string& text) = 0;
};

class CSitesFromHomeLogic : public CReachFollower
{
public:
  CSitesFromHomeLogic(CSitesFromHomeView& view, const CProcessObjects& objects,
                      CProfileOptionsSource options, CBackgroundJob::CPoster poster);

  // By this column; the column already sorted by turns its direction.
  void SortBy(EReachColumn column);
  void SortBy(EReachColumn column, bool ascending);
  // The rows as shown, as CSV, to the clipboard.
  void Copy();
  const std::vector<CSiteReach>& Rows() const { return Table; }

private:
  void Clear() override;
  void Start(const CLocator& home, const CProfileOptions& options, const std::string& folder) override;
  void ShowTable();
  void ShowResult(std::vector<CSiteReach> rows);

  CSitesFromHomeView& SitesView;
  std::vector<CSiteReach> Table;
  EReachColumn SortColumn = EReachColumn::Name;
  bool SortAscending = true;
  bool Sorted = false; // false: list order
};

// One radial read out: "135°: 2.345° at 15.5 km (49.40000 N 123.35000 W), land".
std::string HorizonReadOut(const CHorizonRadial& radial);

class CHorizonView : public CReachProgressView
{
public:
  // No radials: nothing to draw.
  virtual void ShowHorizon(const CHorizon& horizon) = 0;
  // The bearing from Home to the location, degrees, to mark; none without one.
  virtual void ShowBearing(std::optional<double> bearing) = 0;
};

class CHorizonLogic : public CReachFollower
{
public:
  CHorizonLogic(CHorizonView& view, const CProcessObjects& objects, CProfileOptionsSource options,
                CBackgroundJob::CPoster poster);

  const CHorizon& Horizon() const { return Shown; }

private:
  void Clear() override;
  void Start(const CLocator& home, const CProfileOptions& options, const std::string& folder) override;
  void Follow(const CRecord& record, const CLocator* home) override;
  void ShowResult(CHorizon horizon);

  CHorizonView& HorizonView;
  CHorizon Shown;
};
