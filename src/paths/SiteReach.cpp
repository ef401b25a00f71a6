/*
 * Builds the table of reaches from Home. ComputeSiteReaches walks the sites in order and calls
 * ComputeSiteReach for each; that runs ComputeProfile and copies the range, the bearing, the
 * verdict and the worst sample into one row. ReachCellText formats a single cell. ReachCsv puts
 * those cells under a header from ReachColumnName and quotes each one through CsvField.
 * SortReaches reorders rows in place, with Number giving the numeric value of a column. A row for
 * a site without a valid location holds only its name, and every other cell is empty.
 */
#include "paths/SiteReach.h"

#include "paths/Path.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
constexpr int KmDecimals = 3;
constexpr int BearingDecimals = 1;
constexpr int MetreDecimals = 2;

std::string Fixed(double value, int decimals)
{
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // If to_chars fails, the cell is empty. For example, -0.004 at two decimals gives "-0.00", and
  // the step below turns that into "0.00".
  std::string text = code == std::errc() ? std::string(buffer, end) : std::string();
  // A clearance that rounds to nothing is no deficit.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);
  return text;
}

// The value a numeric column sorts and prints by; Name has no number and gives 0.0.
double Number(const CSiteReach& row, EReachColumn column)
{
  switch (column)
  {
  case EReachColumn::Range: return row.RangeKm;
  case EReachColumn::Bearing: return row.BearingDeg;
  case EReachColumn::WorstClearance: return row.WorstClearanceM;
  case EReachColumn::WorstDistance: return row.WorstDistanceKm;
  case EReachColumn::Verdict: return static_cast<double>(row.Verdict);
  case EReachColumn::Name: break;
  }
  return 0.0;
}
} // namespace

const char* ReachColumnName(EReachColumn column)
{
  switch (column)
  {
  case EReachColumn::Name: return "name";
  case EReachColumn::Range: return "range_km";
  case EReachColumn::Bearing: return "bearing_deg";
  case EReachColumn::Verdict: return "verdict";
  case EReachColumn::WorstClearance: return "worst_clearance_m";
  case EReachColumn::WorstDistance: return "worst_distance_km";
  }
  return "";
}

const char* ReachVerdictText(const CSiteReach& row)
{
  return row.Valid ? VerdictText(row.Verdict) : "invalid";
}

bool ComputeSiteReach(const CLocator& home, const CReachSite& site, const CProfileOptions& options,
                      CTerrainSources& terrain, CSiteReach& row, CProfileOptionError& error)
{
  // The row is reset first, so a reused row keeps nothing from an earlier site.
  row = CSiteReach();
  row.Name = site.Name;
  error = {};
  // An unreadable location is not an error: the row stays invalid with only its name, and true
  // lets the list go on.
  if (!site.Location.IsValid())
    return true;
  CProfile profile;
  // An option error from the profile ends here, and the row stays invalid.
  if (!ComputeProfile(home, site.Location, options, terrain, profile, error))
    return false;
  // Range and bearing come from their own CPath, not from the profile's samples.
  const CPath path(home, site.Location);
  path.GetRangeAndBearing(row.RangeKm, row.BearingDeg);
  // Worst is an index into the profile's samples; the row takes that sample's clearance and
  // distance.
  const CProfileSample& worst = profile.Samples[static_cast<std::size_t>(profile.Worst)];
  row.Valid = true;
  row.Verdict = profile.Verdict;
  row.WorstClearanceM = worst.ClearanceM;
  row.WorstDistanceKm = worst.DistanceKm;
  row.Incomplete = profile.Incomplete;
  return true;
}

bool ComputeSiteReaches(const CLocator& home, const std::vector<CReachSite>& sites,
                        const CProfileOptions& options, CTerrainSources& terrain,
                        std::vector<CSiteReach>& rows, CProfileOptionError& error,
                        const CReachProgress& progress)
{
  // Cleared at the start, so after a failure rows holds only the sites done before it.
  rows.clear();
  rows.reserve(sites.size());
  const int total = static_cast<int>(sites.size());
  for (int i = 0; i < total; ++i)
  {
    // Progress is asked before each site, with the count done so far. A stop clears error so its
    // Field is None, which tells it apart from an option error.
    if (progress && !progress(i, total))
    {
      error = {};
      return false;
    }
    CSiteReach row;
    if (!ComputeSiteReach(home, sites[static_cast<std::size_t>(i)], options, terrain, row, error))
      return false;
    rows.push_back(std::move(row));
  }
  // A last call reports that all sites are done; its answer is ignored because nothing is left to
  // stop.
  if (progress)
    progress(total, total);
  error = {};
  return true;
}

std::string ReachCellText(const CSiteReach& row, EReachColumn column)
{
  switch (column)
  {
  case EReachColumn::Name: return row.Name;
  case EReachColumn::Verdict: return ReachVerdictText(row);
  case EReachColumn::Range:
  case EReachColumn::WorstDistance:
    return row.Valid ? Fixed(Number(row, column), KmDecimals) : std::string();
  case EReachColumn::Bearing:
    return row.Valid ? Fixed(row.BearingDeg, BearingDecimals) : std::string();
  case EReachColumn::WorstClearance:
    return row.Valid ? Fixed(row.WorstClearanceM, MetreDecimals) : std::string();
  }
  return "";
}

std::string CsvField(const std::string& text)
{
  // Text with no comma, quote or line break goes out as it is. Otherwise it is wrapped in quotes,
  // with each inner quote doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text)
  {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string ReachCsv(const std::vector<CSiteReach>& rows)
{
  std::string text;
  // Column c is the enumerator with value c, so ReachColumnCount must match the enum's length and
  // order.
  for (int c = 0; c < ReachColumnCount; ++c)
  {
    if (c > 0)
      text += ',';
    text += ReachColumnName(static_cast<EReachColumn>(c));
  }
  text += '\n';
  for (const CSiteReach& row : rows)
  {
    for (int c = 0; c < ReachColumnCount; ++c)
    {
      if (c > 0)
        text += ',';
      text += CsvField(ReachCellText(row, static_cast<EReachColumn>(c)));
    }
    text += '\n';
  }
  return text;
}

void SortReaches(std::vector<CSiteReach>& rows, EReachColumn column, bool ascending)
{
  // For every column but Name, valid rows come before invalid ones whichever the direction.
  std::stable_sort(rows.begin(), rows.end(), [&](const CSiteReach& a, const CSiteReach& b) {
    if (column != EReachColumn::Name && a.Valid != b.Valid)
      return a.Valid;
    if (column == EReachColumn::Name)
      return ascending ? a.Name < b.Name : b.Name < a.Name;
    // Two invalid rows compare equal, so the stable sort keeps their order.
    if (!a.Valid)
      return false;
    const double x = Number(a, column);
    const double y = Number(b, column);
    return ascending ? x < y : y < x;
  });
}
