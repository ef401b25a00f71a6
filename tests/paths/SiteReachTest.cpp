/*
 * Tests the site-reach table: each row from ComputeSiteReaches must match what ComputeProfile and
 * CPath give for that site alone, a progress callback can stop the run between sites, ReachCsv
 * formats and quotes the rows, and SortReaches orders them. The helpers build table rows directly,
 * so the CSV and sort tests need no terrain.
 */
#include "paths/Path.h"
#include "paths/Profile.h"
#include "paths/SiteReach.h"
#include "terrain/TerrainSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Terrain data directory, given to the build as VORLANE_DATA_DIR.
const std::string DataDir = VORLANE_DATA_DIR;

// Builds a valid row by hand; the worst distance is half the range, so 12.3456 km gives 6.1728,
// written 6.173 in the CSV.
CSiteReach Row(const std::string& name, double rangeKm, double bearing, EProfileVerdict verdict,
               double clearanceM)
{
  CSiteReach row;
  row.Name = name;
  row.Valid = true;
  row.RangeKm = rangeKm;
  row.BearingDeg = bearing;
  row.Verdict = verdict;
  row.WorstClearanceM = clearanceM;
  row.WorstDistanceKm = rangeKm / 2;
  return row;
}

// Only the name is set, so the other fields keep the defaults of CSiteReach, which the CSV and
// sort tests expect to read as invalid.
CSiteReach Invalid(const std::string& name)
{
  CSiteReach row;
  row.Name = name;
  return row;
}

std::vector<std::string> Names(const std::vector<CSiteReach>& rows)
{
  std::vector<std::string> names;
  for (const CSiteReach& row : rows)
    names.push_back(row.Name);
  return names;
}
} // namespace

// Each row is the profile's own verdict and worst sample for that site.
TEST(SiteReachTest, RowsAreTheProfilesOfEachSite)
{
  CTerrainSources terrain(DataDir, ETerrainReading::Cached);
  // A second terrain object for the reference profiles, so the two computations do not share one.
  CTerrainSources own(DataDir, ETerrainReading::Cached);
  const CLocator home(49.21892, -124.58333);
  const std::vector<CReachSite> sites = {
      {"Olympics ridge", CLocator(48.01637, -123.68333)},
      {"next door", CLocator(49.22, -124.58)},
      {"no location", CLocator()},
      {"Strait", CLocator(48.4, -123.2)},
  };
  CProfileOptions options;
  options.FrequencyMHz = 432;
  options.HomeAntennaM = 20;
  std::vector<CSiteReach> rows;
  CProfileOptionError error;
  // The site without a location must not fail the whole call; it comes back as an invalid row in
  // its place.
  ASSERT_TRUE(ComputeSiteReaches(home, sites, options, terrain, rows, error));
  ASSERT_EQ(rows.size(), sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i)
  {
    EXPECT_EQ(rows[i].Name, sites[i].Name);
    if (!sites[i].Location.IsValid())
    {
      EXPECT_FALSE(rows[i].Valid);
      EXPECT_STREQ(ReachVerdictText(rows[i]), "invalid");
      continue;
    }
    CProfile profile;
    ASSERT_TRUE(ComputeProfile(home, sites[i].Location, options, own, profile, error));
    // Worst is an index into Samples, hence the cast.
    const CProfileSample& worst = profile.Samples[static_cast<std::size_t>(profile.Worst)];
    EXPECT_EQ(rows[i].Verdict, profile.Verdict) << sites[i].Name;
    EXPECT_DOUBLE_EQ(rows[i].WorstClearanceM, worst.ClearanceM);
    EXPECT_DOUBLE_EQ(rows[i].WorstDistanceKm, worst.DistanceKm);
    EXPECT_DOUBLE_EQ(rows[i].RangeKm, profile.LengthKm);
    double range = 0, bearing = 0;
    CPath(home, sites[i].Location).GetRangeAndBearing(range, bearing);
    EXPECT_DOUBLE_EQ(rows[i].BearingDeg, bearing);
  }
  // Not all alike, or the comparison would prove little.
  EXPECT_NE(rows[0].Verdict, rows[1].Verdict);

  // One bad option fails the whole call, and error names the field that was out of range.
  options.EarthFactor = 1000;
  EXPECT_FALSE(ComputeSiteReaches(home, sites, options, terrain, rows, error));
  EXPECT_EQ(error.Field, EProfileField::EarthFactor);
}

TEST(SiteReachTest, ProgressStopsBetweenSites)
{
  CTerrainSources terrain(DataDir, ETerrainReading::Cached);
  const CLocator home(49.2, -124.5);
  // Six identical sites, so the only thing that ends the run early is the callback.
  const std::vector<CReachSite> sites(6, CReachSite{"near", CLocator(49.21, -124.5)});
  std::vector<CSiteReach> rows;
  CProfileOptionError error;
  int last = -1;
  EXPECT_FALSE(ComputeSiteReaches(home, sites, CProfileOptions(), terrain, rows, error,
                                  [&](int done, int total) {
                                    EXPECT_EQ(total, 6);
                                    last = done;
                                    // Returning false at done == 4 stops the run after the fourth
                                    // site: the call returns false with no error, keeping the four
                                    // rows done.
                                    return done < 4;
                                  }));
  EXPECT_FALSE(error.IsError());
  EXPECT_EQ(last, 4);
  EXPECT_EQ(rows.size(), 4u);
}

TEST(SiteReachTest, CsvQuotesNamesAndLeavesInvalidCellsEmpty)
{
  const std::vector<CSiteReach> rows = {
      Row("Plain", 12.3456, 7.04, EProfileVerdict::Clear, 3.456),
      Row("Hill, north", 5, 359.96, EProfileVerdict::Blocked, -12.5),
      Row("The \"Crag\"", 0.0004, 0, EProfileVerdict::FresnelObstructed, -0.001),
      Invalid("Lost, \"somewhere\""),
  };
  // Range has 3 decimals, bearing 1 (359.96 reads 360.0), clearance 2 (-0.001 reads 0.00 with no
  // sign), and distance 3. A name holding a comma or quote is quoted with inner quotes doubled,
  // and an invalid row leaves its numeric cells empty.
  EXPECT_EQ(ReachCsv(rows),
            "name,range_km,bearing_deg,verdict,worst_clearance_m,worst_distance_km\n"
            "Plain,12.346,7.0,clear,3.46,6.173\n"
            "\"Hill, north\",5.000,360.0,blocked,-12.50,2.500\n"
            "\"The \"\"Crag\"\"\",0.000,0.0,Fresnel obstructed,0.00,0.000\n"
            "\"Lost, \"\"somewhere\"\"\",,,invalid,,\n");
  // A newline also forces quoting; an ampersand does not.
  EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
  EXPECT_EQ(CsvField("R&D"), "R&D");
}

TEST(SiteReachTest, SortsNumbersAsNumbersAndInvalidLast)
{
  const std::vector<CSiteReach> rows = {
      Row("b", 9.681, 121.1, EProfileVerdict::FresnelObstructed, 8.62),
      Invalid("a"),
      Row("c", 42.392, 20.5, EProfileVerdict::Blocked, -16.41),
      Row("d", 100.0, 3.0, EProfileVerdict::Clear, 120.0),
  };
  // Invalid row "a" ends every order, ascending or not, and the verdict order is clear, Fresnel
  // obstructed, then blocked rather than alphabetical.
  const struct
  {
    EReachColumn Column;
    bool Ascending;
    std::vector<std::string> Order;
  } cases[] = {
      // As text "100" < "42" < "9.6": numbers must not sort so.
      {EReachColumn::Range, true, {"b", "c", "d", "a"}},
      {EReachColumn::Range, false, {"d", "c", "b", "a"}},
      {EReachColumn::Bearing, true, {"d", "c", "b", "a"}},
      {EReachColumn::WorstClearance, true, {"c", "b", "d", "a"}},
      {EReachColumn::WorstDistance, false, {"d", "c", "b", "a"}},
      {EReachColumn::Verdict, true, {"d", "b", "c", "a"}}, // clear, obstructed, blocked
      {EReachColumn::Name, true, {"a", "b", "c", "d"}},
      {EReachColumn::Name, false, {"d", "c", "b", "a"}},
  };
  for (const auto& c : cases)
  {
    std::vector<CSiteReach> sorted = rows;
    SortReaches(sorted, c.Column, c.Ascending);
    EXPECT_EQ(Names(sorted), c.Order) << ReachColumnName(c.Column) << " " << c.Ascending;
  }
}
