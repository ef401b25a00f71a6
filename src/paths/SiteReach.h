// The reach from Home to every site of a list: range and bearing on the
// path's sphere and the path profile's verdict and worst clearance (see
// Profile.h), one row per site in list order, and the table as CSV. Ranges
// and distances km, bearings degrees clockwise from north, clearances metres.
// Failures are values: a site without a valid location gets a row marked
// invalid; a bad option gives false with the option refused, as
// ComputeProfile does. A malformed GTOPO30 header throws CTerrainHeaderError
// from CTerrainSources.
#pragma once

#include "locator/Locator.h"
#include "paths/Profile.h"

#include <functional>
#include <string>
#include <vector>

class CTerrainSources;

struct CReachSite
{
  std::string Name;
  CLocator Location; // invalid: the site's location did not read
};

struct CSiteReach
{
  std::string Name;
  bool Valid = false; // false: no location, nothing else holds
  double RangeKm = 0.0;
  double BearingDeg = 0.0;
  EProfileVerdict Verdict = EProfileVerdict::Clear;
  double WorstClearanceM = 0.0;
  double WorstDistanceKm = 0.0;
  bool Incomplete = false; // some sample has no terrain height
};

// The table's columns, in their order.
enum class EReachColumn
{
  Name,
  Range,
  Bearing,
  Verdict,
  WorstClearance,
  WorstDistance,
};
inline constexpr int ReachColumnCount = 6;

// "name", "range_km", "bearing_deg", "verdict", "worst_clearance_m", "worst_distance_km".
const char* ReachColumnName(EReachColumn column);

// The verdict's word, or "invalid" for a site without a location.
const char* ReachVerdictText(const CSiteReach& row);

// Sites done so far out of all; returning false stops the work.
using CReachProgress = std::function<bool(int done, int total)>;

// One site's row; false with error for a bad option.
bool ComputeSiteReach(const CLocator& home, const CReachSite& site, const CProfileOptions& options,
                      CTerrainSources& terrain, CSiteReach& row, CProfileOptionError& error);

// Every site's row, in order. False with error for a bad option (error.Why
// empty and false also when progress stopped the work; rows then holds
// those done).
bool ComputeSiteReaches(const CLocator& home, const std::vector<CReachSite>& sites,
                        const CProfileOptions& options, CTerrainSources& terrain,
                        std::vector<CSiteReach>& rows, CProfileOptionError& error,
                        const CReachProgress& progress = {});

// A cell's text as the CSV and the table show it: km and degrees to three
// and one decimals, metres to two; empty for a site without a location.
std::string ReachCellText(const CSiteReach& row, EReachColumn column);

// A field quoted for CSV where it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// The header line and one line per row, "\n" line ends.
std::string ReachCsv(const std::vector<CSiteReach>& rows);

// Orders rows by the column (numbers as numbers, names and verdicts as
// text; sites without a location last either way), stably.
void SortReaches(std::vector<CSiteReach>& rows, EReachColumn column, bool ascending);
