#include "locator/FixedText.h"
#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{
struct CReadCase
{
  const char* Text;
  bool Valid;
  double Latitude;
  double Longitude;
  const char* Why;
};

const CReadCase ReadCases[] = {
    {"51.5 N 0.12 W", true, 51.5, -0.12, ""},
    {"51.5n0.12w", true, 51.5, -0.12, "upper-cased, blanks optional"},
    {"  +51.5 N +0.12 W", true, 51.5, -0.12, "leading blanks and plus signs"},
    {"51.5 N 0.12 WEST", true, 51.5, -0.12, "trailing text ignored"},
    {"33.9 S 151.2 E", true, -33.9, 151.2, ""},
    {"90 N 180 E", true, 90, 180, "bounds included"},
    {"51.5 N 0.5 E", true, 51.5, 0.5, ""},
    {"51.5 N 0.5E", false, 51.5, 0.5, "the E is taken by the number: no longitude letter"},
    {"51.5 N -0.12 E", false, 51.5, -0.12, "negative numbers fail the range test"},
    {"91 N 0 E", false, 91, 0, ""},
    {"95 N 10 E", false, 95, 10, "rejected, but the numbers read stay"},
    {"51.5 X 0.12 W", false, 51.5, 0.12, "latitude letter"},
    {"51.5 N 0.12 Q", false, 51.5, 0.12, "longitude letter"},
    {"INF N 0 E", false, INFINITY, 0, ""},
    {"51.5 N", false, 51.5, 0, "missing longitude"},
    {"", false, 0, 0, ""},
};

TEST(DecimalDegrees, ReadsTheTableOfCases)
{
  for (const CReadCase& c : ReadCases)
  {
    CLocator location(c.Text, LocatorFormatDecimal);
    EXPECT_EQ(location.IsValid(), c.Valid) << c.Text << " " << c.Why;
    EXPECT_EQ(location.GetLatitude(), c.Latitude) << c.Text;
    EXPECT_EQ(location.GetLongitude(), c.Longitude) << c.Text;
  }
}

TEST(DecimalDegrees, NotANumberIsRejected)
{
  CLocator location("NAN N 0 E", LocatorFormatDecimal);
  EXPECT_FALSE(location.IsValid());
}

TEST(DecimalDegrees, SouthWestZerosAreNegativeButLabelledNorthEast)
{
  CLocator location("0 S 0 W", LocatorFormatDecimal);
  ASSERT_TRUE(location.IsValid());
  EXPECT_TRUE(std::signbit(location.GetLatitude()));
  EXPECT_TRUE(std::signbit(location.GetLongitude()));
  EXPECT_EQ(location.GetDecimalText(), "0.0000000 N   0.0000000 E");
}

TEST(DecimalDegrees, WritesTheHemispheresAndPlaces)
{
  struct
  {
    double Latitude;
    double Longitude;
    int Places;
    const char* Expected;
  } cases[] = {
      {1.5, -0.25, 2, "1.50 N   0.25 W"},
      {-33.865, 151.2094, 3, "33.865 S   151.209 E"},
      {51.123456789, -0.123456789, 0, "51.1234600 N   0.1234568 W"},
      {51.123456789, -0.123456789, 7, "51.1234600 N   0.1234568 W"},
      {-90, 180, 1, "90.0 S   180.0 E"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CLocator(c.Latitude, c.Longitude).GetDecimalTextOfPlaces(c.Places), c.Expected);
}

TEST(DecimalDegrees, NonFinitePositionsHaveNoText)
{
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(CLocator(inf, 0).GetDecimalText(), "Invalid");
  EXPECT_EQ(CLocator(0, std::nan("")).GetDecimalText(), "Invalid");
}

TEST(DecimalDegrees, ReadingUpperCasesTheText)
{
  CLocator location("51.5n0.12w", LocatorFormatDecimal);
  EXPECT_EQ(GetSourceText(location), "51.5N0.12W");
}
} // namespace

namespace
{
// The text as the general rounding writes each number: the writer's own road
// for positions on Earth must give the same bytes.
std::string GeneralDecimalText(double latitude, double longitude, int places)
{
  return FixedText(std::fabs(latitude), 7, places) + (latitude >= 0 ? " N   " : " S   ") +
         FixedText(std::fabs(longitude), 8, places) + (longitude >= 0 ? " E" : " W");
}
} // namespace

TEST(DecimalDegrees, WritesWhatTheGeneralRoundingWrites)
{
  // Halves of the last place kept (ties away from zero on the exact binary
  // value), their neighbours, nines that carry into a new digit, zeros of
  // both signs, the bounds, and positions off the Earth (written as numbers).
  const double angles[] = {0.0,          -0.0,         0.5,          0.05,         0.00000005,
                           0.125,        2.5e-8,       1.00000005,   9.9999995,    9.99999995,
                           99.9999995,   89.99999995,  90.0,         -90.0,        179.99999995,
                           180.0,        -180.0,       51.4778,      -0.0014,      56.881393,
                           0.019540,     5.583785,     1000.0,       12345.678,    1e20,
                           -1e300,       5e-324,       2.2250738585072014e-308};
  for (const double base : angles)
    for (double angle = std::nextafter(std::nextafter(base, -1e308), -1e308), step = 0; step < 5;
         angle = std::nextafter(angle, 1e308), ++step)
      for (int places = 1; places <= 18; ++places)
      {
        const CLocator location(angle, -angle / 2);
        ASSERT_EQ(location.GetDecimalTextOfPlaces(places), GeneralDecimalText(angle, -angle / 2, places))
            << angle << " places " << places;
      }
  // Random positions at the window's places and at the most.
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  for (int i = 0; i < 20000; ++i)
  {
    const double lat = latitude(random);
    const double lon = longitude(random);
    for (int places : {1, 4, 7, 18})
      ASSERT_EQ(CLocator(lat, lon).GetDecimalTextOfPlaces(places), GeneralDecimalText(lat, lon, places))
          << lat << " " << lon << " places " << places;
  }
}
