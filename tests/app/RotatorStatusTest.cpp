/*
 * Checks the rotator status line as calls arrive. Connecting sets the host and port and resets the
 * text to connecting. Each Position then shows the azimuth to one decimal. A target from Turning
 * shows beside it until the azimuth comes close enough to count as arrived, or until Stopped or a
 * new Connecting drops it.
 */
#include "app/RotatorStatus.h"

#include <gtest/gtest.h>

namespace
{
TEST(RotatorStatus, TargetBesideTheAzimuthUntilArrival)
{
  CRotatorStatus status;
  // Connecting comes first: it sets the host and port that every later line names.
  status.Connecting("127.0.0.1", 4533);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: connecting...");
  status.Position(0.0);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: azimuth 0.0 deg");
  status.Turning(212.0);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: azimuth 0.0 deg, turning to 212.0 deg");
  // 100.04 prints as 100.0 because the azimuth is shown to one decimal place.
  status.Position(100.04);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: azimuth 100.0 deg, turning to 212.0 deg");
  // A failed poll shows its error; the target comes back with the next answer.
  status.PollFailed("rotctld at 127.0.0.1:4533 did not answer \"p\" within 0.5 s");
  // The error replaces the whole line, host and port prefix included.
  EXPECT_EQ(status.Text(), "Rotator: rotctld at 127.0.0.1:4533 did not answer \"p\" within 0.5 s");
  status.Position(150.0);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: azimuth 150.0 deg, turning to 212.0 deg");
  // 211.5 is 0.5 deg short of 212.0, which counts as arrived, so the target is cleared.
  status.Position(211.5);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: azimuth 211.5 deg");
  EXPECT_FALSE(status.Target());
  // Arrived is arrived: a later wobble brings no target back.
  status.Position(205.0);
  EXPECT_EQ(status.Text(), "Rotator 127.0.0.1:4533: azimuth 205.0 deg");
}

TEST(RotatorStatus, ArrivalCountsTheShortWayRound)
{
  // Distances are taken across 0/360: 359.8 and 0.5 are 0.7 apart, which counts as arrived. A gap
  // of 1.0 still arrives, but 1.2 or 1.5 does not.
  const struct
  {
    double Target;
    double Azimuth;
    bool Arrived;
  } cases[] = {
      {0.0, 359.5, true}, {359.8, 0.5, true}, {0.0, 358.5, false},
      {180.0, 181.0, true}, {180.0, 181.2, false}, {90.0, 270.0, false},
  };
  for (const auto& c : cases)
  {
    CRotatorStatus status;
    status.Connecting("host", 1);
    status.Turning(c.Target);
    status.Position(c.Azimuth);
    // !Target() is true exactly when the turn counted as arrived.
    EXPECT_EQ(!status.Target(), c.Arrived) << c.Target << " at " << c.Azimuth;
  }
}

TEST(RotatorStatus, StopAndNewConnectionDropTheTarget)
{
  CRotatorStatus status;
  status.Connecting("::1", 4533);
  status.Position(10.0);
  status.Turning(90.0);
  // An IPv6 host is shown in brackets, which keeps its colons apart from the port's.
  EXPECT_EQ(status.Text(), "Rotator [::1]:4533: azimuth 10.0 deg, turning to 90.0 deg");
  status.Stopped();
  EXPECT_EQ(status.Text(), "Rotator [::1]:4533: azimuth 10.0 deg");
  status.Turning(90.0);
  // The new connection discards the target set just before it, so none shows once positions
  // arrive.
  status.Connecting("rotor.local", 4534);
  EXPECT_EQ(status.Text(), "Rotator rotor.local:4534: connecting...");
  status.Position(12.0);
  EXPECT_EQ(status.Text(), "Rotator rotor.local:4534: azimuth 12.0 deg");
  // A turn to where it already is shows no target.
  status.Turning(12.4);
  EXPECT_EQ(status.Text(), "Rotator rotor.local:4534: azimuth 12.0 deg");
}
} // namespace
