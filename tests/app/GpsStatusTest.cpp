#include "app/GpsStatus.h"

#include <gtest/gtest.h>

namespace
{
CGpsReport Fix(double latitude, double longitude, int mode = 3, int satellites = 8)
{
  return {true, mode, latitude, longitude, satellites};
}
const CGpsReport NoFix{false, 1, 0.0, 0.0, 8};
} // namespace

// A drive north along 0.12 W across 51.541667 N, from IO91WM into IO91WN.
TEST(GpsStatus, FixesMoveHomeAndTheSquareChangeIsSaidOnce)
{
  CGpsStatus status;
  status.Connecting("127.0.0.1", 2947);
  EXPECT_EQ(status.Text(), "GPS: connecting to gpsd at 127.0.0.1:2947...");
  EXPECT_FALSE(status.Report(NoFix));
  EXPECT_EQ(status.Text(), "GPS: no fix yet");
  EXPECT_TRUE(status.Report(Fix(51.530, -0.12, 2, -1)));
  EXPECT_EQ(status.Text(), "GPS: 2D fix, IO91WM"); // no sky report yet
  EXPECT_FALSE(status.TakeSquareChange());         // the first square is no change
  EXPECT_TRUE(status.Report(Fix(51.541, -0.12, 3, 1)));
  EXPECT_EQ(status.Text(), "GPS: 3D fix, 1 satellite, IO91WM");
  EXPECT_FALSE(status.TakeSquareChange());
  EXPECT_TRUE(status.Report(Fix(51.5420, -0.12)));
  EXPECT_EQ(status.Text(), "GPS: 3D fix, 8 satellites, IO91WN");
  EXPECT_EQ(status.TakeSquareChange(), "GPS: Home moved into IO91WN");
  EXPECT_FALSE(status.TakeSquareChange()); // said once
  EXPECT_FALSE(status.Report(NoFix));
  EXPECT_EQ(status.Text(), "GPS: no fix; Home stays in IO91WN");
  status.Lost("gpsd at 127.0.0.1:2947 closed the connection");
  EXPECT_EQ(status.Text(), "GPS: gpsd at 127.0.0.1:2947 closed the connection; trying again (Home stays in IO91WN)");
  status.Connecting("::1", 2947);
  EXPECT_EQ(status.Text(), "GPS: connecting to gpsd at [::1]:2947...");
  status.Off();
  EXPECT_EQ(status.Text(), "");
}
