// vorlane-cli --profile end to end, on the demo tile in data/.
#include "CliRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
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
  EXPECT_NE(run.Err.find("Fresnel obstructed; worst clearance 5 m at 90 km"), std::string::npos)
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
        "\"ground\":\"land\",\"source\":\"GTOPO30 W140N90\",\"bulge_m\":0,\"sight_m\":1235,"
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
  const struct
  {
    std::string Arguments;
    int Status;
    const char* MessagePart;
  } cases[] = {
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
  for (const auto& c : cases)
  {
    const CRun run = RunCli(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.MessagePart), std::string::npos) << c.Arguments << "\n" << run.Err;
    EXPECT_TRUE(run.Out.empty()) << c.Arguments;
  }
}
