// The azimuths a turn sends: the long path, the gap that decides whether a
// turn is worth sending, and an azimuth typed by the user.
#include "rotator/RotatorBearing.h"

#include <gtest/gtest.h>

#include <string>

TEST(RotatorAzimuths, LongPathIsTheBearingTurnedHalfACircle)
{
  struct CCase
  {
    double Bearing, Sent;
  };
  const CCase cases[] = {
      {31.2449, 211.2}, {180.0, 0.0}, {0.0, 180.0}, {359.96, 180.0},
      {179.96, 0.0}, // 359.96 reads 360.0: sent as 0.0
      {270.04, 90.0},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(LongPathAzimuth(c.Bearing), c.Sent) << c.Bearing;
}

TEST(RotatorAzimuths, GapIsTheSmallerAngleBetweenDirections)
{
  struct CCase
  {
    double A, B, Gap;
  };
  const CCase cases[] = {
      {10.0, 12.0, 2.0}, {359.0, 1.0, 2.0}, {1.0, 359.0, 2.0}, {0.0, 180.0, 180.0},
      {-90.0, 270.0, 0.0}, // a rotator's own turn past north names the same direction
      {450.0, 80.0, 10.0}, {45.0, 45.0, 0.0},
  };
  for (const CCase& c : cases)
    EXPECT_DOUBLE_EQ(AzimuthGap(c.A, c.B), c.Gap) << c.A << " " << c.B;
}

TEST(RotatorAzimuths, TypedAzimuths)
{
  struct CCase
  {
    const char* Text;
    bool Read;
    double Degrees;
  };
  const CCase cases[] = {
      {"85", true, 85.0},       {" 85.25 ", true, 85.3}, {"0", true, 0.0},
      {"360", true, 0.0},       {"359.96", true, 0.0},   {".5", true, 0.5},
      {"360.1", false, 0.0},    {"-5", false, 0.0},      {"1e2", false, 0.0},
      {"nan", false, 0.0},      {"inf", false, 0.0},     {"45,5", false, 0.0},
      {"45\xc2\xb0", false, 0.0}, {"", false, 0.0},      {"1.2.3", false, 0.0},
      {"  ", false, 0.0},
  };
  for (const CCase& c : cases)
  {
    double degrees = -1.0;
    std::string error;
    EXPECT_EQ(ReadAzimuth(c.Text, degrees, error), c.Read) << c.Text;
    if (c.Read)
      EXPECT_EQ(degrees, c.Degrees) << c.Text;
    else
      EXPECT_FALSE(error.empty()) << c.Text;
  }
}
