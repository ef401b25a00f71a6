// The rotctld client against Hamlib's real daemon (dummy rotator) and against
// fake daemons that fail in one way each.
#include "RotatorServers.h"

#include "rotator/RotatorBearing.h"
#include "rotator/RotatorClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using CClock = std::chrono::steady_clock;

// The dummy turns about 6 degrees a second; 30 s covers any turn in the tests.
constexpr auto ArrivalLimit = 30s;
constexpr auto PollPause = 100ms;
constexpr auto ShortLimit = 300ms;
// A call bounded by ShortLimit returns well within this.
constexpr auto ShortLimitBound = 3s;
constexpr double ArrivalTolerance = 0.05; // degrees; the dummy reports 2 decimals

#define REQUIRE_ROTCTLD(daemon) ASSERT_PEER_STARTED(daemon, HaveRotctld())

// Polls "p" until the azimuth is within tolerance of target or the limit passes.
bool ArrivesAt(CRotatorClient& client, double target, double& azimuth)
{
  const auto deadline = CClock::now() + ArrivalLimit;
  double elevation = 0.0;
  while (CClock::now() < deadline)
  {
    if (!client.GetPosition(azimuth, elevation))
      return false;
    if (std::fabs(azimuth - target) < ArrivalTolerance)
      return true;
    std::this_thread::sleep_for(PollPause);
  }
  return false;
}
} // namespace

TEST(HamlibErrorText, NamesHamlibsCodes)
{
  const struct
  {
    int Code;
    const char* Text;
  } cases[] = {
      {0, "Command completed successfully"},
      {-1, "Invalid parameter"},   // the dummy's answer to an azimuth beyond its range
      {-5, "Communication timed out"},
      {-9, "Command rejected by the rig"},
      {-20, "Rig is not powered on"}, // the last code Hamlib 4 defines
      {-21, "unknown Hamlib error"},
      {3, "unknown Hamlib error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HamlibErrorText(c.Code), c.Text) << c.Code;
}

TEST(RotatorBearing, IsTheShownBearingButNever360)
{
  const struct
  {
    double Bearing;
    double Sent;
  } cases[] = {
      {31.2449, 31.2},
      {31.25, 31.3},   // exactly half: away from zero, as the label rounds
      {0.0, 0.0},
      {180.0, 180.0},
      {359.94, 359.9},
      {359.96, 0.0},   // the label reads 360.0: the same direction as 0.0
      {360.0, 0.0},    // a very short path to the west gives exactly 360
  };
  for (const auto& c : cases)
    EXPECT_EQ(RotatorBearing(c.Bearing), c.Sent) << c.Bearing;
}

TEST(ParseRotatorAddress, ReadsHostAndPort)
{
  const struct
  {
    const char* Text;
    const char* Host;
    int Port;
  } good[] = {
      {"localhost:4533", "localhost", 4533},
      {"127.0.0.1:4535", "127.0.0.1", 4535},
      {"rotor.example", "rotor.example", RotatorDefaultPort},
      {"[::1]:4533", "::1", 4533},
      {"[::1]", "::1", RotatorDefaultPort},
      {"::1", "::1", RotatorDefaultPort}, // several colons: an address, no port
      {"h:65535", "h", 65535},
  };
  for (const auto& c : good)
  {
    std::string host;
    int port = 0;
    std::string error;
    EXPECT_TRUE(ParseRotatorAddress(c.Text, host, port, error)) << c.Text << ": " << error;
    EXPECT_EQ(host, c.Host) << c.Text;
    EXPECT_EQ(port, c.Port) << c.Text;
  }
  for (const char* bad : {"", ":4533", "host:", "host:0", "host:65536", "host:45x", "host:-1",
                          "[::1", "[::1]4533", "[]:4533"})
  {
    std::string host = "unchanged";
    int port = 0;
    std::string error;
    EXPECT_FALSE(ParseRotatorAddress(bad, host, port, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(host, "unchanged") << bad;
  }
}

TEST(RotatorWithRotctld, TurnsTheDummyToTheBearingAndStops)
{
  CRotctld daemon;
  REQUIRE_ROTCTLD(daemon);
  CRotatorClient client("127.0.0.1", daemon.Port());

  // 31.2 degrees: Home 51.5 N 0 E to 52.5 N 1 E.
  const double bearing = RotatorBearing(31.2449);
  ASSERT_TRUE(client.SetPosition(bearing)) << client.Error();
  double azimuth = -1.0;
  EXPECT_TRUE(ArrivesAt(client, bearing, azimuth)) << "last azimuth " << azimuth << " " << client.Error();

  // Stop during a turn holds the rotator where it is.
  ASSERT_TRUE(client.SetPosition(120.0)) << client.Error();
  double elevation = 0.0;
  do
    ASSERT_TRUE(client.GetPosition(azimuth, elevation)) << client.Error();
  while (azimuth < bearing + 3.0);
  ASSERT_TRUE(client.Stop()) << client.Error();
  double stopped = 0.0;
  ASSERT_TRUE(client.GetPosition(stopped, elevation)) << client.Error();
  std::this_thread::sleep_for(5 * PollPause);
  ASSERT_TRUE(client.GetPosition(azimuth, elevation)) << client.Error();
  EXPECT_EQ(azimuth, stopped);
  EXPECT_LT(azimuth, 120.0);
  EXPECT_EQ(elevation, 0.0);
}

TEST(RotatorWithRotctld, RefusedAzimuthIsHamlibsErrorAndTheConnectionLives)
{
  CRotctld daemon;
  REQUIRE_ROTCTLD(daemon);
  CRotatorClient client("127.0.0.1", daemon.Port());

  // The dummy takes -180..450 degrees.
  EXPECT_FALSE(client.SetPosition(500.0));
  EXPECT_EQ(client.Fault(), ERotatorFault::Rejected);
  EXPECT_EQ(client.HamlibCode(), -1);
  EXPECT_EQ(client.Error(), "rotctld refused \"P 500.0 0.0\": RPRT -1 (Invalid parameter)");
  EXPECT_TRUE(client.IsConnected()); // the answer was whole: no need to reconnect

  double azimuth = -1.0;
  double elevation = -1.0;
  EXPECT_TRUE(client.GetPosition(azimuth, elevation)) << client.Error();
  EXPECT_EQ(client.Fault(), ERotatorFault::None);
  EXPECT_EQ(client.HamlibCode(), 0);
  EXPECT_EQ(azimuth, 0.0);
}

TEST(RotatorWithRotctld, DaemonGoneIsClosedThenRefused)
{
  // The daemon stops between calls: the open connection reports it closed,
  // the next call finds nothing listening.
  auto daemon = std::make_unique<CRotctld>();
  REQUIRE_ROTCTLD(*daemon);
  const int port = daemon->Port();
  CRotatorClient client("127.0.0.1", port, ShortLimit);
  ASSERT_TRUE(client.Stop()) << client.Error();
  daemon.reset();
  EXPECT_FALSE(client.Stop());
  EXPECT_EQ(client.Fault(), ERotatorFault::Closed) << client.Error();
  EXPECT_FALSE(client.Stop());
  EXPECT_EQ(client.Fault(), ERotatorFault::Refused) << client.Error();
}

TEST(RotatorWire, SendsWhatRotctldReads)
{
  // Both angles always (rotctld waits for a missing one on the next line),
  // one decimal, a bearing that reads 360.0 as 0.0.
  CFakeRotator fake(EFakeRotator::Refuses);
  CRotatorClient client("127.0.0.1", fake.Port(), ShortLimit);
  double azimuth = 0.0;
  double elevation = 0.0;
  client.SetPosition(RotatorBearing(359.96));
  client.SetPosition(RotatorBearing(212.04));
  client.SetPosition(-90.0, 45.25);
  client.GetPosition(azimuth, elevation);
  client.Stop();
  EXPECT_EQ(fake.Received(), "P 0.0 0.0\nP 212.0 0.0\nP -90.0 45.3\np\nS\n");
}

TEST(RotatorFaults, EachFaultIsAClearMessage)
{
  enum class ECall
  {
    Turn,
    Position,
    Stop,
  };
  const struct
  {
    const char* Why;
    EFakeRotator Mode;
    ECall Call;
    ERotatorFault Fault;
    const char* Message; // the message after "rotctld at 127.0.0.1:PORT "
  } cases[] = {
      {"silent", EFakeRotator::Silent, ECall::Turn, ERotatorFault::TimedOut,
       "did not answer \"P 31.2 0.0\" within 0.3 s"},
      {"silent", EFakeRotator::Silent, ECall::Position, ERotatorFault::TimedOut,
       "did not answer \"p\" within 0.3 s"},
      {"garbage", EFakeRotator::Garbage, ECall::Turn, ERotatorFault::Garbled,
       "answered \"P 31.2 0.0\" with \"hello there\", not \"RPRT n\""},
      {"garbage", EFakeRotator::Garbage, ECall::Position, ERotatorFault::Garbled,
       "answered \"p\" with \"hello there\", not an azimuth"},
      {"not a number", EFakeRotator::BadNumber, ECall::Position, ERotatorFault::Garbled,
       "answered \"p\" with \"north\", not an azimuth"},
      {"closes after the azimuth", EFakeRotator::CloseMidReply, ECall::Position,
       ERotatorFault::Closed, "closed the connection in the middle of its answer to \"p\""},
      {"closes inside RPRT", EFakeRotator::CloseMidReply, ECall::Stop, ERotatorFault::Closed,
       "closed the connection in the middle of its answer to \"S\""},
      {"line without end", EFakeRotator::Endless, ECall::Position, ERotatorFault::TooLong,
       "answered \"p\" with a line longer than 80 bytes"},
  };
  for (const auto& c : cases)
  {
    CFakeRotator fake(c.Mode);
    CRotatorClient client("127.0.0.1", fake.Port(), ShortLimit);
    // Twice: a fault drops the connection and the next call starts afresh.
    for (int round = 0; round < 2; ++round)
    {
      double azimuth = -1.0;
      double elevation = -1.0;
      const auto start = CClock::now();
      const bool ok = c.Call == ECall::Turn       ? client.SetPosition(31.2)
                      : c.Call == ECall::Position ? client.GetPosition(azimuth, elevation)
                                                  : client.Stop();
      const auto took = CClock::now() - start;
      EXPECT_FALSE(ok) << c.Why;
      EXPECT_EQ(client.Fault(), c.Fault) << c.Why;
      EXPECT_EQ(client.Error(), "rotctld at " + client.Address() + " " + c.Message) << c.Why;
      EXPECT_FALSE(client.IsConnected()) << c.Why;
      EXPECT_EQ(azimuth, -1.0) << c.Why << ": a failed call leaves the position alone";
      EXPECT_LT(took, ShortLimitBound) << c.Why;
      if (c.Fault == ERotatorFault::TimedOut)
      {
        EXPECT_GE(took, ShortLimit) << c.Why << ": the full time limit is waited";
      }
    }
  }
}

TEST(RotatorFaults, ConnectionFaults)
{
  {
    // Nothing listening.
    CRotatorClient client("127.0.0.1", FreePort(), ShortLimit);
    EXPECT_FALSE(client.Stop());
    EXPECT_EQ(client.Fault(), ERotatorFault::Refused);
    EXPECT_EQ(client.Error(), "rotctld at " + client.Address() +
                                  " refused the connection (is the daemon running?)");
  }
  {
    // The connection attempt itself hangs.
    CFullListener full;
    ASSERT_TRUE(full.Full()) << "could not fill the listen queue";
    CRotatorClient client("127.0.0.1", full.Port(), ShortLimit);
    const auto start = CClock::now();
    EXPECT_FALSE(client.Stop());
    const auto took = CClock::now() - start;
    EXPECT_EQ(client.Fault(), ERotatorFault::TimedOut);
    EXPECT_EQ(client.Error(), "no connection to rotctld at " + client.Address() + " within 0.3 s");
    EXPECT_GE(took, ShortLimit);
    EXPECT_LT(took, ShortLimitBound);
  }
  {
    // Accepts and hangs up at once: the command may even go out first.
    CFakeRotator fake(EFakeRotator::CloseAtOnce);
    CRotatorClient client("127.0.0.1", fake.Port(), ShortLimit);
    EXPECT_FALSE(client.Stop());
    EXPECT_EQ(client.Fault(), ERotatorFault::Closed) << client.Error();
    EXPECT_NE(client.Error().find("closed the connection"), std::string::npos) << client.Error();
  }
  {
    // The rotator refuses: Hamlib's code and text, the connection kept.
    CFakeRotator fake(EFakeRotator::Refuses);
    CRotatorClient client("127.0.0.1", fake.Port(), ShortLimit);
    EXPECT_FALSE(client.Stop());
    EXPECT_EQ(client.Fault(), ERotatorFault::Rejected);
    EXPECT_EQ(client.HamlibCode(), -9);
    EXPECT_EQ(client.Error(), "rotctld refused \"S\": RPRT -9 (Command rejected by the rig)");
    EXPECT_TRUE(client.IsConnected());
    double azimuth = 0.0;
    double elevation = 0.0;
    EXPECT_FALSE(client.GetPosition(azimuth, elevation));
    EXPECT_EQ(client.Error(), "rotctld refused \"p\": RPRT -9 (Command rejected by the rig)");
  }
  {
    // Unknown host name, bad port: nothing is sent.
    CRotatorClient unknown("no-such-host.invalid", RotatorDefaultPort, ShortLimit);
    EXPECT_FALSE(unknown.Stop());
    EXPECT_TRUE(unknown.Fault() == ERotatorFault::BadAddress || unknown.Fault() == ERotatorFault::TimedOut)
        << unknown.Error();
    CRotatorClient badPort("127.0.0.1", 0, ShortLimit);
    EXPECT_FALSE(badPort.Stop());
    EXPECT_EQ(badPort.Fault(), ERotatorFault::BadAddress);
  }
}

TEST(RotatorFaults, AnglesThatAreNeverSent)
{
  CFakeRotator fake(EFakeRotator::Refuses);
  CRotatorClient client("127.0.0.1", fake.Port(), ShortLimit);
  for (double azimuth : {std::nan(""), HUGE_VAL, 1000.1, -1e9})
  {
    EXPECT_FALSE(client.SetPosition(azimuth)) << azimuth;
    EXPECT_EQ(client.Fault(), ERotatorFault::BadArgument) << azimuth;
  }
  EXPECT_EQ(fake.Received(), "");
}

// A position is read only where a rotator can be: an azimuth a turn either
// side of the compass circle, an elevation Hamlib can be set up to reach.
TEST(RotatorFaults, PositionsNoRotatorReachesAreRefused)
{
  const struct
  {
    const char* Answer;
    const char* Message; // nullptr: read; else after "rotctld at 127.0.0.1:PORT "
    double Azimuth = 0.0; // when read
  } cases[] = {
      {"-360.000000\n-90.000000\n", nullptr, -360.0},
      {"720.000000\n180.000000\n", nullptr, 720.0},
      {"450.00\n0.00\n", nullptr, 450.0},
      {"1.000000e+300\n0.000000\n",
       "answered \"p\" with azimuth \"1.000000e+300\", outside -360 to 720 degrees"},
      {"720.05\n0.00\n", "answered \"p\" with azimuth \"720.05\", outside -360 to 720 degrees"},
      {"-360.01\n0.00\n", "answered \"p\" with azimuth \"-360.01\", outside -360 to 720 degrees"},
      {"12.5\n180.5\n", "answered \"p\" with elevation \"180.5\", outside -90 to 180 degrees"},
      {"12.5\n-1e9\n", "answered \"p\" with elevation \"-1e9\", outside -90 to 180 degrees"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Answer);
    CFakeRotator fake(EFakeRotator::Accepts, c.Answer);
    CRotatorClient client("127.0.0.1", fake.Port(), ShortLimit);
    double azimuth = -1.0;
    double elevation = -1.0;
    const bool ok = client.GetPosition(azimuth, elevation);
    if (c.Message == nullptr)
    {
      EXPECT_TRUE(ok) << client.Error();
      EXPECT_EQ(azimuth, c.Azimuth);
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(client.Fault(), ERotatorFault::Garbled);
    EXPECT_EQ(client.Error(), "rotctld at " + client.Address() + " " + c.Message);
    EXPECT_EQ(azimuth, -1.0) << "a refused position is not given";
    EXPECT_EQ(elevation, -1.0);
  }
}
