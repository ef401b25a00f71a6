// vorlane-cli --rotator end to end: the built tool against Hamlib's real
// rotctld (dummy rotator) and against fake daemons.
#include "CliRun.h"
#include "RotatorServers.h"
#include "cli/CommandLine.h"
#include "cli/RotatorCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

using namespace CliRun;

// The trailing space lets the result be prefixed straight onto the remaining arguments.
std::string At(int port) { return "--rotator 127.0.0.1:" + std::to_string(port) + " "; }

// Home 51.5 N 0 E; 52.5 N 1 E lies at 31.2 degrees from it.
const std::string HomeAndBeta = "--home '51.5 N 0 E' '52.5 N 1 E'";
} // namespace

TEST(CliRotator, TurnsTheDummyAndReadsItsPosition)
{
  CRotctld daemon;
  ASSERT_PEER_STARTED(daemon, HaveRotctld());

  // A turn prints the bearing it sent, with one decimal: 31.2 for the Beta location.
  const CRun turn = RunCli(At(daemon.Port()) + HomeAndBeta);
  EXPECT_EQ(turn.Status, 0) << turn.Err;
  EXPECT_EQ(turn.Out, "31.2\n");
  EXPECT_EQ(turn.Err, "");

  // The dummy turns about 6 degrees a second.
  CRun where;
  // The loop polls every 200 ms for up to 30 s. At about 6 degrees a second, 31.2 degrees takes
  // roughly 5 s. It ends on a match or at the deadline, and the check below reports the last
  // reading.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  do
  {
    std::this_thread::sleep_for(200ms);
    where = RunCli(At(daemon.Port()) + "--rotator-position");
    ASSERT_EQ(where.Status, 0) << where.Err;
  } while (where.Out != "31.2\n" && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(where.Out, "31.2\n");
}

TEST(CliRotator, DaemonErrorsExitOne)
{
  {
    // Each case builds its own daemon, so Received holds only that run's traffic.
    CFakeRotator fake(EFakeRotator::Refuses);
    const CRun run = RunCli(At(fake.Port()) + HomeAndBeta);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "vorlane-cli: rotctld refused \"P 31.2 0.0\": RPRT -9 (Command rejected by the rig)\n");
  }
  {
    // A bearing of 359.98 degrees reads 360.0: sent as 0.0, the same direction.
    CFakeRotator fake(EFakeRotator::Refuses);
    // A point 0.0005 degrees west of Home's meridian bears just under 360. That rounds to 360.0
    // and goes out as 0.0.
    const CRun run = RunCli(At(fake.Port()) + "--home '51.5 N 0 E' '52.5 N 0.0005 W'");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(fake.Received(), "P 0.0 0.0\n");
  }
  {
    // The port is one with no listener, so the connection is refused and the message suggests the
    // daemon is not running.
    const int port = FreePort();
    const CRun run = RunCli(At(port) + HomeAndBeta);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "vorlane-cli: rotctld at 127.0.0.1:" + std::to_string(port) +
                           " refused the connection (is the daemon running?)\n");
  }
  {
    CFakeRotator fake(EFakeRotator::Silent);
    // The short limit keeps the test fast; the message names both the command that went unanswered
    // ("p") and the limit.
    const CRun run = RunCli(At(fake.Port()) + "--rotator-timeout 0.3 --rotator-position");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "vorlane-cli: rotctld at 127.0.0.1:" + std::to_string(fake.Port()) +
                           " did not answer \"p\" within 0.3 s\n");
  }
  {
    CFakeRotator fake(EFakeRotator::Garbage);
    const CRun run = RunCli(At(fake.Port()) + "--rotator-position");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("with \"hello there\", not an azimuth"), std::string::npos) << run.Err;
  }
  {
    // A location that does not read: nothing is sent.
    CFakeRotator fake(EFakeRotator::Refuses);
    // The location is read before any connection is made, so the fake receives nothing at all.
    const CRun run = RunCli(At(fake.Port()) + "--home '51.5 N 0 E' 'nowhere'");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err.rfind("vorlane-cli: nowhere: ", 0), 0u) << run.Err;
    EXPECT_EQ(fake.Received(), "");
  }
}

// The azimuth printed is one a rotator can have, with one decimal.
TEST(CliRotator, PositionOutOfAnyRotatorsRangeExitsOne)
{
  {
    // An azimuth far outside -360 to 720 degrees is refused with the daemon's own text quoted, and
    // nothing reaches standard output.
    CFakeRotator fake(EFakeRotator::Accepts, "1.000000e+300\n0.000000\n");
    const CRun run = RunCli(At(fake.Port()) + "--rotator-position");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "vorlane-cli: rotctld at 127.0.0.1:" + std::to_string(fake.Port()) +
                           " answered \"p\" with azimuth \"1.000000e+300\", outside -360 to 720 degrees\n");
  }
  {
    // A value inside the range is kept as it is, not wrapped: -179.96 rounds to -180.0 and prints
    // that way.
    CFakeRotator fake(EFakeRotator::Accepts, "-179.96\n0.00\n");
    const CRun run = RunCli(At(fake.Port()) + "--rotator-position");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "-180.0\n");
  }
}

// Output that cannot be written is a failure, said on standard error.
TEST(CliRotator, FullDiskExitsOne)
{
  for (const std::string& command : {std::string("--rotator-position"), HomeAndBeta})
  {
    SCOPED_TRACE(command);
    CFakeRotator fake(EFakeRotator::Accepts);
    // Writes to /dev/full fail, so a command that did reach the rotator must still exit 1 with
    // only the write error.
    const CRun run = RunCli(At(fake.Port()) + command + " > /dev/full");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "vorlane-cli: error writing standard output\n");
  }
}

TEST(CliRotator, UsageErrorsExitTwo)
{
  const struct
  {
    const char* Arguments;
    const char* Message;
  } cases[] = {
      {"--rotator-position", "--rotator-position needs --rotator HOST:PORT"},
      {"--rotator h:4533 '52.5 N 1 E'", "--rotator needs --home: the bearing is from Home"},
      {"--rotator h:4533 --home '51.5 N 0 E'", "--rotator needs exactly one LOCATION"},
      {"--rotator h:4533 --home '51.5 N 0 E' '52.5 N 1 E' IO91WM", "--rotator needs exactly one LOCATION"},
      {"--rotator h:4533 --rotator-position IO91WM", "--rotator-position takes no LOCATION"},
      {"--rotator h:4533 --sites sites.dat", "--rotator takes no --sites"},
      {"--rotator h:0 --rotator-position", "--rotator: the rotator port must be a number from 1 to 65535, not \"0\""},
      {"--rotator :4533 --rotator-position", "--rotator: no host in the rotator address \":4533\""},
      {"--rotator h:4533 --home nowhere '52.5 N 1 E'", nullptr}, // Home must read
      {"--rotator h:4533 --rotator-position --rotator-timeout 0", nullptr},
      {"--rotator h:4533 --rotator-position --rotator-timeout nan",
       "--rotator-timeout: Value nan not in range 0.100000 to 60.000000"},
      {"--rotator h:4533 --rotator-position --rotator-timeout inf",
       "--rotator-timeout: Value inf not in range 0.100000 to 60.000000"},
      {"--rotator h:4533 --rotator-position --rotator-timeout -0.5",
       "--rotator-timeout: Value -0.5 not in range 0.100000 to 60.000000"},
      {"--rotator h:4533 --rotator-position --rotator-timeout 1e19",
       "--rotator-timeout: Value 1e19 not in range 0.100000 to 60.000000"},
      {"--rotator-park", "--rotator-park needs --rotator HOST:PORT"},
      {"--rotator-azimuth 10", "--rotator-azimuth needs --rotator HOST:PORT"},
      {"--rotator-path long", "--rotator-path needs --rotator HOST:PORT"},
      {"--park-azimuth 10", "--park-azimuth needs --rotator-park"},
      {"--rotator h:4533 --park-azimuth 10 --rotator-position", "--park-azimuth needs --rotator-park"},
      {"--rotator h:4533 --rotator-park --rotator-azimuth 10",
       "--rotator-position, --rotator-park and --rotator-azimuth go one at a time"},
      {"--rotator h:4533 --rotator-park --rotator-path long", "--rotator-path goes with a turn to a bearing only"},
      {"--rotator h:4533 --rotator-path sideways", nullptr},
      {"--rotator h:4533 --rotator-park IO91WM", "--rotator-park takes no LOCATION"},
      {"--rotator h:4533 --rotator-azimuth 10 IO91WM", "--rotator-azimuth takes no LOCATION"},
      {"--rotator h:4533 --rotator-azimuth 360.5", "--rotator-azimuth: azimuth beyond 360 degrees: 360.5"},
      {"--rotator h:4533 --rotator-azimuth nan", "--rotator-azimuth: not an azimuth in degrees: \"nan\""},
      {"--rotator h:4533 --rotator-park --park-azimuth -1",
       "--park-azimuth: not an azimuth in degrees: \"-1\""},
  };
  // Cases with a null message check only status 2 and the empty output, since their wording is not
  // pinned here.
  for (const auto& c : cases)
  {
    const CRun run = RunCli(c.Arguments);
    EXPECT_EQ(run.Status, 2) << c.Arguments << "\n" << run.Err;
    EXPECT_EQ(run.Out, "") << c.Arguments;
    if (c.Message != nullptr)
    {
      // Every usage error is the prefix, the message, and the --help hint, each ending in a
      // newline.
      EXPECT_EQ(run.Err, std::string("vorlane-cli: ") + c.Message +
                             "\nRun with --help for more information.\n")
          << c.Arguments;
    }
  }
}

// Each kind of turn sends its own azimuth, and prints it as sent.
TEST(CliRotator, LongPathParkAndTypedAzimuth)
{
  const struct
  {
    std::string Arguments;
    const char* Sent;
    const char* Printed;
  } cases[] = {
      {HomeAndBeta + " --rotator-path long", "P 211.2 0.0\n", "211.2\n"},
      {HomeAndBeta + " --rotator-path short", "P 31.2 0.0\n", "31.2\n"},
      {"--rotator-park", "P 0.0 0.0\n", "0.0\n"},
      {"--rotator-park --park-azimuth 123.44", "P 123.4 0.0\n", "123.4\n"},
      {"--rotator-azimuth 359.96", "P 0.0 0.0\n", "0.0\n"}, // reads 360.0: the same direction
      {"--rotator-azimuth ' 85 '", "P 85.0 0.0\n", "85.0\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Arguments);
    CFakeRotator fake(EFakeRotator::Accepts);
    const CRun run = RunCli(At(fake.Port()) + c.Arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(fake.Received(), c.Sent);
    EXPECT_EQ(run.Out, c.Printed);
  }
}

// A command line made without the parser's checks still never turns a time
// limit out of range (or NaN) into milliseconds, nor calls the daemon.
TEST(CliRotator, RunRefusesATimeLimitOutOfRange)
{
  // RunRotatorCommand is called directly, without the parser. NaN, infinity, negative, zero and
  // huge limits must each return 2, write only the timeout error, and leave the daemon with no
  // traffic.
  for (const double seconds : {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -1.0, 0.0, 1e300})
  {
    SCOPED_TRACE(seconds);
    CFakeRotator fake(EFakeRotator::Refuses);
    CCommandLine commandLine;
    commandLine.Rotator.Address = "127.0.0.1:" + std::to_string(fake.Port());
    commandLine.Rotator.Position = true;
    commandLine.Rotator.TimeoutSeconds = seconds;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunRotatorCommand(commandLine, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind("vorlane-cli: --rotator-timeout: ", 0), 0u) << err.str();
    EXPECT_EQ(fake.Received(), "");
  }
}

TEST(CliRotator, HelpNamesTheOptions)
{
  const CRun run = RunCli("--help");
  EXPECT_EQ(run.Status, 0);
  // The trailing space in "--rotator " makes the check need the bare option, which the longer
  // --rotator-… names would otherwise match.
  for (const char* option : {"--rotator ", "--rotator-position", "--rotator-timeout", "--rotator-path",
                             "--rotator-park", "--park-azimuth", "--rotator-azimuth"})
    EXPECT_NE(run.Out.find(option), std::string::npos) << option;
}
