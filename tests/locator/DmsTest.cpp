#include "locator/FixedText.h"
#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
double Angle(long double degrees, long double minutes, long double seconds)
{
  return static_cast<double>(degrees + minutes * (1.0L / 60) + seconds * (1.0L / 3600));
}

struct CReadCase
{
  const char* Text;
  bool Valid;
  double Latitude;
  double Longitude;
  const char* Why;
};

const CReadCase ReadCases[] = {
    {"51 28 40 N 0 5 30 W", true, Angle(51, 28, 40), -Angle(0, 5, 30), ""},
    {"51 28 40 n 0 5 30 w", true, Angle(51, 28, 40), -Angle(0, 5, 30), "lower case"},
    {"51 28 N 1 2 3.5 E", true, Angle(51, 28, 0), Angle(1, 2, 3.5), "each part counts its own items"},
    {"51 28 40 N 1 E", true, Angle(51, 28, 40), 1.0, ""},
    {"51 28 40 N 0 5 30E", true, Angle(51, 28, 40), Angle(0, 5, 30), "E ends the seconds and is the letter"},
    {"100 0 0 N 200 0 0 E", true, 100, 200, "no range test here"},
    {"0 0 0.1 N 0 0 0 E", true, Angle(0, 0, 0.1f), 0, "seconds are single precision"},
    {"33 52 S 151 12 E", true, -Angle(33, 52, 0), Angle(151, 12, 0), ""},
    // A minus sign on the degrees turns the whole angle; the letter still flips it.
    {"-1 30 0 N 0 0 0 E", true, -1.5, 0, ""},
    {"-0 30 0 N 0 0 0 E", true, -0.5, 0, "minus zero degrees still counts"},
    {"-1 30 0 S 2 15 0 W", true, 1.5, -2.25, ""},
    // The last number given for a part keeps its fraction.
    {"51.5 N 0 W", true, 51.5, -0.0, ""},
    {"51 30.5 N 0 W", true, Angle(51, 30.5, 0), -0.0, ""},
    {"51 30 15.5 N 1.25 W", true, Angle(51, 30, 15.5f), -1.25, ""},
    // A fraction on a number that is not the last of its part is rejected.
    {"51.5 30 0 N 0 W", false, 0, 0, ""},
    {"51 30.5 10 N 0 W", false, 0, 0, ""},
    {"51 0 0 N 1.5 30 E", false, 0, 0, "in the longitude part"},
    {"51 28 40", false, 0, 0, "no letters"},
    {"51 28 40 N", false, 0, 0, "no longitude letter"},
    {"51 28 40 E", false, 0, 0, "no latitude letter"},
    {"", false, 0, 0, ""},
    // A part whose value is not finite is no position; the record stays at 0, 0.
    {"0 0 1E39 N 0 0 0 E", false, 0, 0, "seconds beyond single precision"},
    {"0 0 0 N 0 0 NAN E", false, 0, 0, "NaN seconds"},
    {"0 0 0 S 0 0 -1E39 W", false, 0, 0, "negative seconds beyond single precision"},
};

TEST(Dms, DegreesTooLongForADoubleAreNoPosition)
{
  // 400 digits of degrees overflow to infinity in either part.
  const std::string huge(400, '9');
  for (const std::string& text : {huge + " 0 0 N 0 0 0 E", "0 0 0 N " + huge + " 0 0 W"})
  {
    CLocator location(text, LocatorFormatDms);
    EXPECT_FALSE(location.IsValid()) << text.substr(text.size() - 20);
    EXPECT_EQ(location.GetLatitude(), 0.0);
    EXPECT_EQ(location.GetLongitude(), 0.0);
  }
}

TEST(Dms, ReadsTheTableOfCases)
{
  for (const CReadCase& c : ReadCases)
  {
    CLocator location(c.Text, LocatorFormatDms);
    EXPECT_EQ(location.IsValid(), c.Valid) << c.Text << " " << c.Why;
    EXPECT_EQ(location.GetLatitude(), c.Latitude) << c.Text << " " << c.Why;
    EXPECT_EQ(location.GetLongitude(), c.Longitude) << c.Text << " " << c.Why;
  }
}

TEST(Dms, WritesFixedLayout)
{
  const double hundredthOfSecond = 0.01 / 3600;
  struct
  {
    double Latitude;
    double Longitude;
    const char* Expected;
    const char* Why;
  } cases[] = {
      {1.5, -0.25, "1 30 0.0 N   0 15 0.0 W", ""},
      {0, 0, "0 0 0.0 N   0 0 0.0 E", ""},
      {Angle(51, 28, 40), -Angle(0, 5, 30), "51 28 40.0 N   0 5 30.0 W", ""},
      {-Angle(33, 52, 4.44), Angle(151, 12, 30.07), "33 52 4.4 S   151 12 30.1 E", ""},
      // Seconds that round to 60.0 carry into the minutes and the degrees.
      {51 - hundredthOfSecond, 0, "51 0 0.0 N   0 0 0.0 E", ""},
      {Angle(10, 20, 59.97), -Angle(179, 59, 59.99), "10 21 0.0 N   180 0 0.0 W", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CLocator(c.Latitude, c.Longitude).GetDmsText(), c.Expected) << c.Why;
}

TEST(Dms, WrittenTextReadsBackWithinTheRounding)
{
  const double halfTenthOfSecond = 0.05 / 3600;
  for (double lat = -89.97; lat < 90; lat += 7.3217)
    for (double lon = -179.9; lon < 180; lon += 11.0931)
    {
      const std::string text = CLocator(lat, lon).GetDmsText();
      CLocator back(text, LocatorFormatDms);
      ASSERT_TRUE(back.IsValid()) << text;
      EXPECT_NEAR(back.GetLatitude(), lat, halfTenthOfSecond * 1.01) << text;
      EXPECT_NEAR(back.GetLongitude(), lon, halfTenthOfSecond * 1.01) << text;
    }
}

TEST(Dms, NonFinitePositionsHaveNoText)
{
  EXPECT_EQ(CLocator(std::nan(""), 0).GetDmsText(), "Invalid");
  EXPECT_EQ(CLocator(0, -std::numeric_limits<double>::infinity()).GetDmsText(), "Invalid");
  // No reader makes such a record any more (an overflowing seconds field is
  // rejected), but a record built from numbers can hold one: no writer crashes.
  CLocator huge(std::numeric_limits<double>::infinity(), 0);
  for (int format = 0; format < 4; ++format)
    EXPECT_EQ(huge.GetText(format), "Invalid") << format;
}
} // namespace

namespace
{
// One angle split and written by the general rounding: seconds rounded to a
// tenth by FixedRound, carried at 60.0, each part written by FixedText. The
// writer rounds the seconds once on its own road; the bytes must not differ.
std::string GeneralAngleText(double value, int degreesDigits)
{
  double degrees = std::floor(value);
  double minutes = std::floor((value - degrees) * 60.0);
  double seconds = FixedRound((value - degrees - minutes * (1.0 / 60.0)) * 3600.0, 3, 1);
  if (seconds >= 60.0)
  {
    seconds = 0.0;
    minutes += 1.0;
  }
  if (minutes >= 60.0)
  {
    minutes = 0.0;
    degrees += 1.0;
  }
  if (seconds < 0.0)
    seconds = 0.0;
  return FixedText(degrees, degreesDigits, 0) + " " + FixedText(minutes, 2, 0) + " " +
         FixedText(seconds, 3, 1);
}

std::string GeneralDmsText(double latitude, double longitude)
{
  return GeneralAngleText(std::fabs(latitude), 2) + (latitude >= 0 ? " N   " : " S   ") +
         GeneralAngleText(std::fabs(longitude), 3) + (longitude >= 0 ? " E" : " W");
}
} // namespace

TEST(Dms, WritesWhatTheGeneralRoundingWrites)
{
  // Seconds at and around x.x5 (the tie of the tenth) and 59.95 (the carry
  // into minutes and degrees), whole minutes and degrees (seconds a hair
  // either side of zero), zeros of both signs, the poles and 180 degrees,
  // and positions off the Earth whose degrees need more digits.
  std::vector<double> angles = {0.0,   -0.0,    90.0,   -90.0,  180.0,  -180.0, 51.5,
                                0.25,  1.0 / 3, 59.0,   99.5,   100.0,  999.9,  1000.0,
                                1e20,  -1e300,  5e-324, 2.2250738585072014e-308};
  for (int degrees : {0, 1, 51, 89, 179})
    for (int minutes : {0, 1, 30, 59})
      for (double seconds : {0.0, 0.05, 0.25, 0.95, 12.35, 29.95, 59.85, 59.9, 59.94, 59.95, 59.96, 59.99})
        angles.push_back(Angle(degrees, minutes, seconds));
  const std::size_t exactCount = angles.size();
  for (std::size_t i = 0; i < exactCount; ++i)
  {
    double below = angles[i];
    double above = angles[i];
    for (int step = 0; step < 3; ++step)
    {
      below = std::nextafter(below, -1e308);
      above = std::nextafter(above, 1e308);
      angles.push_back(below);
      angles.push_back(above);
    }
  }
  for (const double angle : angles)
  {
    const double longitude = angle * 1.9;
    ASSERT_EQ(CLocator(angle, longitude).GetDmsText(), GeneralDmsText(angle, longitude))
        << angle << " " << longitude;
    ASSERT_EQ(CLocator(-angle, -longitude).GetDmsText(), GeneralDmsText(-angle, -longitude))
        << -angle << " " << -longitude;
  }
  std::mt19937_64 random(60);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  for (int i = 0; i < 50000; ++i)
  {
    const double lat = latitude(random);
    const double lon = longitude(random);
    ASSERT_EQ(CLocator(lat, lon).GetDmsText(), GeneralDmsText(lat, lon)) << lat << " " << lon;
  }
}
