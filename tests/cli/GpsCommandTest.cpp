// vorlane-cli --gpsd end to end: gpsd fed by gpsfake from the logs in
// tests/gps, a port where nothing listens, and the usage errors.
#include "CliRun.h"
#include "GpsFake.h"
#include "RotatorServers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace CliRun;
// The sample NMEA logs are read from tests/gps under the source tree, whose path comes from the
// VORLANE_SOURCE_DIR definition.
const std::string Logs = std::string(VORLANE_SOURCE_DIR) + "/tests/gps/";
std::string At(int port) { return "--gpsd 127.0.0.1:" + std::to_string(port) + " "; }

// Splits a line at each tab. A line without tabs gives one field, and the last field keeps any
// trailing newline: "a\tb\n" gives {"a", "b\n"}.
std::vector<std::string> Fields(const std::string& line)
{
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}
} // namespace

TEST(CliGps, TheFirstFixIsTheLocation)
{
  CGpsFake gps(Logs + "drive.nmea", 0.1);
  ASSERT_PEER_STARTED(gps, HaveGpsFake());
  // The 20 s timeout leaves room for gpsd to pass on the first fix from the replayed log.
  const CRun run = RunCli(At(gps.Port()) + "--gps-timeout 20 --fields latitude,longitude,maidenhead --locator-length 6");
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The drive's first fixes lie in IO91WM on 0.12 W, from 51.530 N on.
  const std::vector<std::string> fields = Fields(run.Out);
  // Three fields were asked for, so the tab-split output must have three parts.
  ASSERT_EQ(fields.size(), 3u) << run.Out;
  const double latitude = std::stod(fields[0]);
  EXPECT_GE(latitude, 51.530);
  EXPECT_LE(latitude, 51.541);
  // A west longitude is written as a negative number.
  EXPECT_EQ(fields[1], "-0.12");
  // The newline ending the output line stays on the last field.
  EXPECT_EQ(fields[2], "IO91WM\n");
}

TEST(CliGps, NoFixExitsOneWithTheReason)
{
  {
    CGpsFake gps(Logs + "lost.nmea", 0.1);
    ASSERT_PEER_STARTED(gps, HaveGpsFake());
    const CRun run = RunCli(At(gps.Port()) + "--gps-timeout 2");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    // The 2 s timeout appears in the message with one decimal, as "2.0 s".
    EXPECT_EQ(run.Err, "vorlane-cli: gpsd at 127.0.0.1:" + std::to_string(gps.Port()) +
                           " has no fix within 2.0 s\n");
  }
  // Nothing listens on this port, so the connection is refused rather than timing out.
  const int port = FreePort();
  const CRun refused = RunCli(At(port) + "--gps-timeout 2");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err, "vorlane-cli: gpsd at 127.0.0.1:" + std::to_string(port) +
                             " refused the connection (is it running?)\n");
}

TEST(CliGps, UsageErrorsExitTwo)
{
  // Each argument line is paired with the message expected after the "vorlane-cli: " prefix. No
  // gpsd is started for these runs, so each expected status 2 comes from checking the arguments.
  const struct
  {
    const char* Arguments;
    const char* Message;
  } cases[] = {
      {"--gpsd h:0", "--gpsd: the gpsd port must be a number from 1 to 65535, not \"0\""},
      {"--gpsd :2947", "--gpsd: no host in the gpsd address \":2947\""},
      {"--gpsd h:2947 IO91WM", "--gpsd takes no LOCATION: the fix is the location"},
      {"--gpsd h:2947 --sites sites.dat", "--gpsd takes no --sites"},
      {"--gpsd h:2947 --gps-timeout 0", "--gps-timeout: Value 0 not in range 0.1 to 3600"},
      {"--gpsd h:2947 --gps-timeout nan", "--gps-timeout: Value nan not in range 0.1 to 3600"},
      {"--gpsd h:2947 --home IO91WM --profile JO01", "--gpsd goes with conversions only"},
  };
  for (const auto& c : cases)
  {
    const CRun run = RunCli(c.Arguments);
    EXPECT_EQ(run.Status, 2) << c.Arguments << "\n" << run.Err;
    EXPECT_EQ(run.Out, "") << c.Arguments;
    // Every usage error ends with the same hint line.
    EXPECT_EQ(run.Err, std::string("vorlane-cli: ") + c.Message + "\nRun with --help for more information.\n")
        << c.Arguments;
  }
}
