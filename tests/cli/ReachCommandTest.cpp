// vorlane-cli --profile-sites and --horizon end to end, on the sample data.
#include "CliRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace CliRun;

// Home is the start point for every --profile-sites and --horizon run below, so a site row and a
// single profile to that site measure from the same place.
const std::string Home = "--home '49.21892 -124.58333'"; // a summit on Vancouver Island

// Member returns the raw text after "key": up to the next comma or closing brace, so string values
// keep their quotes (hence the comparison with "\"blocked\""). A nested array or object is cut at
// its first comma. A missing key gives a "(no KEY)" marker instead of throwing, which fails any
// numeric check.
std::string Member(const std::string& json, const std::string& key)
{
  const std::string opening = "\"" + key + "\":";
  const std::size_t at = json.find(opening);
  if (at == std::string::npos)
    return "(no " + key + ")";
  const std::size_t from = at + opening.size();
  return json.substr(from, json.find_first_of(",}", from) - from);
}

// Starting from NaN matters: std::from_chars leaves the value untouched when no number can be
// read, so a missing or malformed member stays NaN and fails EXPECT_NEAR. Only the leading number
// is parsed; any text after it is ignored.
double Number(const std::string& text)
{
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The sample list's sites: name and the location text after its key.
std::vector<std::pair<std::string, std::string>> SampleSites()
{
  std::vector<std::pair<std::string, std::string>> sites;
  // If the file cannot be opened, getline fails at once and the list comes back empty; the
  // ASSERT_GE on the size then stops the test.
  std::ifstream in(DataDir + "/sites.dat");
  std::string line;
  std::string name;
  while (std::getline(in, line))
  {
    // A "[Name]" line opens a site. Only the first key=value line after it is taken, because the
    // name is cleared once it is used. Lines before any header, and later key=value lines in the
    // same section, are passed over.
    if (line.starts_with('[') && line.ends_with(']'))
      name = line.substr(1, line.size() - 2);
    else if (!name.empty() && line.find('=') != std::string::npos)
    {
      sites.emplace_back(name, line.substr(line.find('=') + 1));
      name.clear();
    }
  }
  return sites;
}
} // namespace

// Every site's line says what a single --profile to it says.
TEST(CliReach, SiteVerdictsEqualSingleProfiles)
{
  // The table run and every single run share these options, so a difference between them can only
  // come from how the location reaches the tool.
  const std::string options = " --terrain '" + DataDir + "' --frequency 432 --antennas 25,8";
  const CRun table = RunCli(Home + " --profile-sites --json --sites sites.dat" + options);
  ASSERT_EQ(table.Status, 0) << table.Err;
  const std::vector<std::string> rows = Lines(table.Out);
  const auto sites = SampleSites();
  // Rows are matched to sites by index, so this relies on one JSON row per site, in file order.
  ASSERT_EQ(rows.size(), sites.size());
  ASSERT_GE(sites.size(), 30u);
  int blocked = 0;
  for (std::size_t i = 0; i < sites.size(); ++i)
  {
    SCOPED_TRACE(sites[i].first);
    // The 9 is the length of the {"name":" prefix, so this checks that the row opens with exactly
    // that prefix followed by the site's name.
    EXPECT_EQ(rows[i].substr(0, 9 + sites[i].first.size()), "{\"name\":\"" + sites[i].first);
    const CRun single = RunCli(Home + " --json --profile '" + sites[i].second + "'" + options);
    ASSERT_EQ(single.Status, 0) << single.Err;
    EXPECT_EQ(Member(rows[i], "verdict"), Member(single.Out, "verdict"));
    // A location typed and the same one read from the list may part in
    // their last bits.
    auto same = [&](const char* key, const std::string& from, const char* singleKey) {
      const double a = Number(Member(rows[i], key));
      const double b = Number(Member(from, singleKey));
      // The tolerance is 1e-3 plus 1e-9 of the value. For b = 150 km, that allows a difference of
      // 0.00100015.
      EXPECT_NEAR(a, b, 1e-3 + 1e-9 * std::fabs(b)) << key;
    };
    // Cutting at "worst": makes Member find clearance_m and distance_km inside the worst object,
    // not in the first sample row, which has the same keys.
    const std::string worst = single.Out.substr(single.Out.find("\"worst\":"));
    same("range_km", single.Out, "length_km");
    same("worst_clearance_m", worst, "clearance_m");
    same("worst_distance_km", worst, "distance_km");
    EXPECT_EQ(Member(rows[i], "incomplete"), Member(single.Out, "incomplete"));
    blocked += Member(rows[i], "verdict") == "\"blocked\"" ? 1 : 0;
  }
  // Not one verdict for all: the comparison means something.
  EXPECT_GT(blocked, 0);
  // A count strictly between zero and the number of sites shows that both verdicts occur in the
  // sample.
  EXPECT_LT(blocked, static_cast<int>(sites.size()));

  const CRun csv = RunCli(Home + " --profile-sites --sites sites.dat" + options);
  ASSERT_EQ(csv.Status, 0);
  const std::vector<std::string> lines = Lines(csv.Out);
  ASSERT_EQ(lines.size(), sites.size() + 1);
  EXPECT_EQ(lines[0], "name,range_km,bearing_deg,verdict,worst_clearance_m,worst_distance_km");
  // A name containing a comma must come out quoted in CSV, or the columns would shift.
  bool quoted = false;
  for (const std::string& line : lines)
    quoted = quoted || line.starts_with("\"Victoria BC, Parliament Buildings\",");
  EXPECT_TRUE(quoted) << csv.Out;
}

TEST(CliReach, InvalidSitesAreRowsAndFailTheRun)
{
  const CScratchFolder folder("vorlane-reach");
  const std::string list =
      folder.Write("sites.dat", "[Fine]\ndec=49.3 N 124.5 W\n[Broken]\nloc=ZZ99\n");
  const CRun run = RunCli(Home + " --profile-sites --sites '" + list + "'");
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 3u);
  // The unreadable site still gets a row, with its name, the verdict "invalid" and empty numeric
  // fields; three lines are the header and two rows.
  EXPECT_EQ(lines[2], "Broken,,,invalid,,");
  EXPECT_NE(run.Err.find("1 site(s) with no readable location"), std::string::npos) << run.Err;
}

TEST(CliReach, HorizonLines)
{
  const CRun csv = RunCli(Home + " --horizon --antennas 15,1 --k 4/3");
  ASSERT_EQ(csv.Status, 0) << csv.Err;
  const std::vector<std::string> lines = Lines(csv.Out);
  // There are 360 radials at 0, 1, … 359 degrees, plus a header, so 361 lines.
  ASSERT_EQ(lines.size(), 361u);
  EXPECT_EQ(lines[0], "azimuth_deg,elevation_deg,distance_km,latitude,longitude,ground");
  EXPECT_TRUE(lines[1].starts_with("0,")) << lines[1];
  EXPECT_TRUE(lines[360].starts_with("359,")) << lines[360];

  const CRun json = RunCli(Home + " --horizon --antennas 15,1 --json --horizon-step 0.5");
  ASSERT_EQ(json.Status, 0) << json.Err;
  const std::vector<std::string> objects = Lines(json.Out);
  // With a 0.5 degree step, JSON has no header and gives 720 objects; index 3 is 1.5 degrees, and
  // index 180 is 90 degrees.
  ASSERT_EQ(objects.size(), 720u);
  EXPECT_EQ(Member(objects[3], "azimuth_deg"), "1.5");
  // The same radial, both ways.
  const std::string& east = objects[180];
  EXPECT_EQ(Member(east, "azimuth_deg"), "90");
  double fields[4] = {};
  std::size_t from = 3;
  for (double& field : fields)
  {
    const std::size_t comma = lines[91].find(',', from);
    field = Number(lines[91].substr(from, comma - from));
    from = comma + 1;
  }
  EXPECT_TRUE(lines[91].starts_with("90,"));
  // The tolerances are half a unit in the third decimal and in the sixth decimal.
  EXPECT_NEAR(Number(Member(east, "elevation_deg")), fields[0], 0.0005);
  EXPECT_NEAR(Number(Member(east, "distance_km")), fields[1], 0.0005);
  EXPECT_NEAR(Number(Member(east, "latitude")), fields[2], 5e-7);
  EXPECT_NEAR(Number(Member(east, "longitude")), fields[3], 5e-7);
  // From a 1205 m summit the horizon lies below the horizontal somewhere.
  EXPECT_NE(csv.Out.find(",-"), std::string::npos);

  // No terrain exists near 10 N 10 E, so every radial is incomplete. The run still exits 0, and
  // each row's ground column reads "none".
  const CRun far = RunCli("--home '10 10' --horizon --horizon-range 5");
  EXPECT_EQ(far.Status, 0);
  EXPECT_NE(far.Err.find("no terrain height at Home"), std::string::npos) << far.Err;
  EXPECT_NE(far.Err.find("incomplete: 360 radial(s)"), std::string::npos) << far.Err;
  EXPECT_TRUE(Lines(far.Out)[1].ends_with(",none")) << far.Out;
}

TEST(CliReach, UsageErrors)
{
  const CRefusal cases[] = {
      {"--horizon", 2, "--horizon needs --home"},
      {"--profile-sites --sites sites.dat", 2, "--profile-sites needs --home"},
      {Home + " --profile-sites", 2, "--profile-sites needs --sites FILE"},
      {Home + " --horizon --sites sites.dat", 2, "--horizon takes no --sites"},
      {Home + " --horizon IO91WM", 2, "takes no LOCATION"},
      {Home + " --horizon --profile-sites --sites sites.dat", 2, "do not go together"},
      {Home + " --horizon --profile IO91WM", 2, "do not go together"},
      {Home + " --horizon --rotator localhost:1", 2, "--rotator"},
      {Home + " --horizon-step 2", 2, "go with --horizon"},
      {Home + " --horizon-range 2", 2, "go with --horizon"},
      {Home + " --horizon --horizon-step 0", 2, "--horizon-step must be a positive number"},
      {Home + " --horizon --horizon-step 91", 2, "--horizon-step must be from 0.1 to 90"},
      {Home + " --horizon --horizon-range 1001", 2, "--horizon-range must be above 0 and at most 1000"},
      {Home + " --horizon --horizon-range 5km", 2, "--horizon-range must be a positive number"},
      {Home + " --horizon --k 500", 2, "--k must be from 0.1 to 100"},
      {Home + " --horizon --antennas 0,10", 2, "--antennas: Home's height"},
      {Home + " --profile-sites --sites sites.dat --frequency 0.5", 2, "--frequency must be from"},
      {Home + " --profile-sites --sites no-such-file", 2, "cannot open site list"},
      {Home + " --frequency 432", 2, "--profile TO, --profile-sites or --horizon"},
      {"--home 'nowhere at all' --horizon", 1, "--home"},
  };
  ExpectRefusals(cases);
}
