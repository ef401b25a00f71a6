// vorlane-cli --profile end to end, on the demo tile in data/.
#include "CliRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace CliRun;

// From a Vancouver Island summit across the Strait of Juan de Fuca to the Olympics.
const std::string DemoPath = "--home '49.21892 -124.58333' --profile '48.01637 -123.68333'";

// The text of a JSON member's value: "key":VALUE up to the next comma or brace.
std::string Member(const std::string& json, const std::string& key)
{
  const std::string opening = "\"" + key + "\":";
  const std::size_t at = json.find(opening);
  if (at == std::string::npos)
    return "(no " + key + ")";
  const std::size_t from = at + opening.size();
  return json.substr(from, json.find_first_of(",}", from) - from);
}

int Count(const std::string& text, const std::string& part)
{
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Every field of a CSV line, the last one too when empty.
std::vector<std::string> CsvFields(const std::string& line)
{
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

bool IsFiniteNumber(const std::string& text)
{
  double value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  return code == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}
} // namespace

TEST(CliProfile, CsvWithHeaderOneRowPerSample)
{
  const CRun run = RunCli(DemoPath + " --step 5000");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 1u + 31u) << "149.35 km at 5 km: 30 steps, both ends";
  EXPECT_EQ(lines[0], "distance_km,latitude,longitude,terrain_m,ground,source,bulge_m,sight_m,"
                      "fresnel_m,clearance_m,clearance_fresnel");
  // Home: its own position, 10 m of antenna clear, no Fresnel zone at the end.
  EXPECT_EQ(lines[1].substr(0, 39), "0.000,49.218920,-124.583330,1205,land,G");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 12), ",0.00,10.00,");
  EXPECT_EQ(lines[23].substr(0, 40), "110.000,48.333908,-123.916339,0,sea,GTOP");
  EXPECT_EQ(lines.back().substr(0, 8), "149.353,");
  EXPECT_NE(run.Err.find("Fresnel obstructed; worst clearance 6 m at 90 km"), std::string::npos)
      << run.Err;
}

TEST(CliProfile, JsonOneObjectWithSummary)
{
  const CRun run = RunCli(DemoPath + " --json --step 50000 --antennas 30,20 --frequency 1296 --k 1");
  ASSERT_EQ(run.Status, 0) << run.Err;
  ASSERT_EQ(Lines(run.Out).size(), 1u);
  for (const char* part :
       {"\"length_km\":149.353", "\"step_m\":50000", "\"frequency_mhz\":1296", "\"k\":1,",
        "\"antennas_m\":[30,20]", "\"incomplete\":false", "\"verdict\":\"",
        "{\"distance_km\":0,\"latitude\":49.21892,\"longitude\":-124.58333,\"terrain_m\":1205,"
        "\"ground\":\"land\",\"source\":\"GTOPO30 W140N90\",\"bulge_m\":0,"
        "\"sight_m\":1235.4833671160088,"
        "\"fresnel_m\":0,\"clearance_m\":30,\"clearance_fresnel\":null}"})
    EXPECT_NE(run.Out.find(part), std::string::npos) << part << "\n" << run.Out;
  EXPECT_TRUE(run.Err.empty()) << run.Err;
}

TEST(CliProfile, NoTerrainIsIncompleteButComputed)
{
  const CRun run = RunCli("--home '10 10' --profile '10.1 10' --json");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\"incomplete\":true"), std::string::npos);
  EXPECT_NE(run.Out.find("\"terrain_m\":null,\"ground\":\"none\",\"source\":null"),
            std::string::npos);
  EXPECT_NE(run.Err.find("incomplete"), std::string::npos);
}

TEST(CliProfile, ExitStatusAndMessages)
{
  const CRefusal cases[] = {
      {"--home IO91WM --profile 'no such place'", 1, "--profile"},
      {"--home 'nowhere at all' --profile IO91WM", 1, "--home"},
      {DemoPath + " --frequency 0", 2, "--frequency must be a positive number"},
      {DemoPath + " --frequency nan", 2, "--frequency"},
      {DemoPath + " --frequency inf", 2, "--frequency"},
      {DemoPath + " --frequency 144MHz", 2, "--frequency"},
      {DemoPath + " --k -1", 2, "--k"},
      {DemoPath + " --step 0", 2, "--step"},
      {DemoPath + " --antennas 10", 2, "HOME_M,TO_M"},
      {DemoPath + " --antennas 10,-2", 2, "TO's height"},
      {DemoPath + " --step 1", 2, "100000"}, // 149 km at 1 m: raise the step
      {"--profile IO91WM", 2, "--home"},
      {"--home IO91WM --frequency 432 JO01", 2, "--profile"},
      {"--home IO91WM --profile JO01 JO02", 2, "LOCATION"},
  };
  ExpectRefusals(cases);
}

// Home and TO are read as the conversion reads them, datum included: the
// profile's TO is the converted position and its length the range shown
// with the same options.
TEST(CliProfile, ReadsHomeAndToAsTheConversionDoes)
{
  for (const std::string datum : {"helmert", "ostn15"})
  {
    SCOPED_TRACE(datum);
    const std::string options = "--datum " + datum + " --json --home TQ3889077320";
    const CRun converted = RunCli(options + " --fields latitude,longitude,range_km TL3000000000");
    const CRun profile = RunCli(options + " --profile TL3000000000 --step 50000");
    ASSERT_EQ(converted.Status, 0) << converted.Err;
    ASSERT_EQ(profile.Status, 0) << profile.Err;
    EXPECT_EQ(Member(profile.Out, "length_km"), Member(converted.Out, "range_km"));
    const std::string to = profile.Out.substr(profile.Out.find("\"to\":"));
    EXPECT_EQ(Member(to, "latitude"), Member(converted.Out, "latitude"));
    EXPECT_EQ(Member(to, "longitude"), Member(converted.Out, "longitude"));

    // Home as --home gives it to the conversion: its decimal degrees as shown.
    const CRun home = RunCli("--datum " + datum + " --fields decimal --places 7 TQ3889077320");
    const std::string homeJson = profile.Out.substr(profile.Out.find("\"home\":"));
    const std::string decimal = Lines(home.Out).at(0);
    const std::string west = Member(homeJson, "longitude");
    ASSERT_EQ(west[0], '-') << homeJson;
    EXPECT_NE(decimal.find(Member(homeJson, "latitude") + "000 N"), std::string::npos) << decimal;
    EXPECT_NE(decimal.find(west.substr(1) + " W"), std::string::npos) << decimal << " " << west;
  }
}

// A tile passed over is named once on standard error, as the conversions name it.
TEST(CliProfile, NamesASkippedTileOnce)
{
  const CScratchFolder folder("vorlane-tiles");
  folder.Write("N12E010.hgt", "not elevation data");
  const CRun run = RunCli("--terrain '" + folder.Dir() +
                          "' --home '12.2 10.2' --profile '12.3 10.3' --step 1000");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Count(run.Err, "skipped tile"), 1) << run.Err;
  EXPECT_EQ(run.Err.rfind("vorlane-cli: skipped tile N12E010.hgt: ", 0), 0u) << run.Err;
}

// Values outside physical ranges are refused naming the range; the extremes
// inside them print as finite numbers in every column.
TEST(CliProfile, RefusesValuesOutsideTheirRangesAndPrintsTheExtremes)
{
  const struct
  {
    const char* Options;
    const char* MessagePart;
  } refused[] = {
      {"--antennas 1e62,10", "--antennas: Home's height must be above 0 and at most 10000 metres"},
      {"--antennas 10,10000.5", "--antennas: TO's height must be above 0 and at most 10000 metres"},
      {"--k 1e-310", "--k must be from 0.1 to 100, not \"1e-310\""},
      {"--k 101", "--k must be from 0.1 to 100"},
      {"--k 1/11", "--k must be from 0.1 to 100"},
      {"--frequency 0.5", "--frequency must be from 1 to 300000 MHz"},
      {"--frequency 1e-320", "--frequency must be"},
      {"--frequency 300001", "--frequency must be from 1 to 300000 MHz"},
  };
  for (const auto& c : refused)
  {
    const CRun run = RunCli(DemoPath + " " + c.Options);
    EXPECT_EQ(run.Status, 2) << c.Options;
    EXPECT_NE(run.Err.find(c.MessagePart), std::string::npos) << c.Options << "\n" << run.Err;
    EXPECT_TRUE(run.Out.empty()) << c.Options;
  }

  // Half the world round at the extremes allowed: every number is one.
  const CRun run = RunCli("--home '0 0' --profile '0 179' --step 500000 --antennas 10000,0.001 "
                          "--k 0.1 --frequency 1");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GT(lines.size(), 3u);
  for (std::size_t i = 1; i < lines.size(); ++i)
  {
    const std::vector<std::string> fields = CsvFields(lines[i]);
    ASSERT_EQ(fields.size(), 11u) << lines[i];
    for (std::size_t column : {0u, 1u, 2u, 6u, 7u, 8u, 9u})
      EXPECT_TRUE(IsFiniteNumber(fields[column])) << lines[i];
    if (i > 1 && i + 1 < lines.size())
    {
      EXPECT_TRUE(IsFiniteNumber(fields[10])) << lines[i];
    }
  }
  const std::size_t worst = run.Err.find("worst clearance ");
  ASSERT_NE(worst, std::string::npos) << run.Err;
  const std::string metres = run.Err.substr(worst + 16, run.Err.find(' ', worst + 16) - worst - 16);
  EXPECT_TRUE(IsFiniteNumber(metres)) << run.Err;
  EXPECT_LT(std::fabs(std::stod(metres)), 1e9) << run.Err;
}

// A step as long as the path, or longer, still checks a point between the
// ends, and says so.
TEST(CliProfile, AStepLongerThanThePathStillChecksItsMiddle)
{
  for (const char* step : {"149353.7", "1000000", "1e300"})
  {
    SCOPED_TRACE(step);
    const CRun run = RunCli(DemoPath + " --step " + step);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 1u + 3u) << run.Out;
    EXPECT_EQ(lines[2].substr(0, 7), "74.677,") << lines[2];
    EXPECT_NE(run.Err.find("--step " + std::string(step) + " m is not shorter than the path"),
              std::string::npos)
        << run.Err;
  }
}

// A profile that cannot be written is a failure, said on standard error, and
// no verdict follows for rows nobody received.
TEST(CliProfile, FullDiskExitsOneWithTheReason)
{
  for (const std::string format : {"", " --json"})
  {
    SCOPED_TRACE(format);
    const CRun run = RunCli(DemoPath + format + " --step 5000 > /dev/full");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "vorlane-cli: error writing standard output\n");
  }
}
