#include "logbook/ContactPath.h"

#include "paths/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
struct CCentreCase
{
  const char* Text;
  double Latitude;
  double Longitude;
};

// Worked by hand from the grid's steps: the south-west corner plus half the
// last pair's step.
const CCentreCase Centres[] = {
    {"JJ", 5.0, 10.0},
    {"IO91", 51.5, -1.0},
    {"io91wm", 51.5 + 1.0 / 48, -0.125},
    {"IO91WM12", 51.5 + 2.0 / 240 + 1.0 / 480, -2.0 + 22.0 / 12 + 1.0 / 120 + 1.0 / 240},
    {"IO91WM12AB", 51.5 + 2.0 / 240 + 1.0 / 5760 + 1.0 / 11520,
     -2.0 + 22.0 / 12 + 1.0 / 120 + 1.0 / 5760},
    {"AA00AA00", -90.0 + 1.0 / 480, -180.0 + 1.0 / 240},
    {"RR99XX", 90.0 - 1.0 / 48, 180.0 - 1.0 / 24},
};

TEST(LocatorCentre, IsTheMiddleOfTheSquareAtAnyLength)
{
  for (const CCentreCase& c : Centres)
  {
    CContactPosition at;
    ASSERT_TRUE(ReadLocatorCentre(c.Text, at)) << c.Text;
    EXPECT_NEAR(at.Latitude, c.Latitude, 1e-12) << c.Text;
    EXPECT_NEAR(at.Longitude, c.Longitude, 1e-12) << c.Text;
  }
}

TEST(LocatorCentre, RefusesWhatTheLocatorReaderRefuses)
{
  for (const char* text : {"", "I", "IO9", "IO91W", "SA00", "IO91WY", "IO 91", "IO91WM12AB345",
                           "IO91-M", "IO91WM\n"})
  {
    CContactPosition at{7.0, 8.0};
    EXPECT_FALSE(ReadLocatorCentre(text, at)) << text;
    EXPECT_EQ(at.Latitude, 7.0);
    EXPECT_EQ(at.Longitude, 8.0);
  }
}

TEST(LocatorCentre, SubsquareCutsLongerLocatorsAndRefusesShorterOnes)
{
  CContactPosition six;
  CContactPosition eight;
  ASSERT_TRUE(ReadSubsquareCentre("IO91WM", six));
  ASSERT_TRUE(ReadSubsquareCentre("io91wm99", eight));
  EXPECT_EQ(six.Latitude, eight.Latitude);
  EXPECT_EQ(six.Longitude, eight.Longitude);
  CContactPosition at;
  EXPECT_FALSE(ReadSubsquareCentre("IO91", at));
  EXPECT_FALSE(ReadSubsquareCentre("JJ", at));
  EXPECT_FALSE(ReadSubsquareCentre("IO91WMXX", at)); // the whole locator must be valid
}

TEST(AdifLocation, ReadsTheFixedForm)
{
  const struct
  {
    const char* Text;
    bool Latitude;
    double Degrees;
  } cases[] = {
      {"N051 30.000", true, 51.5},         {"s033 52.500", true, -33.875},
      {"W000 07.500", false, -0.125},      {"E180 00.000", false, 180.0},
      {"N090 00.000", true, 90.0},         {"W123 59.999", false, -(123 + 59.999 / 60)},
      {"S000 00.001", true, -0.001 / 60},
  };
  for (const auto& c : cases)
  {
    double degrees = 0;
    ASSERT_TRUE(c.Latitude ? ReadAdifLatitude(c.Text, degrees) : ReadAdifLongitude(c.Text, degrees))
        << c.Text;
    EXPECT_NEAR(degrees, c.Degrees, 1e-12) << c.Text;
  }
}

TEST(AdifLocation, RefusesAnythingElse)
{
  const char* const latitudes[] = {
      "N091 00.000", "N090 00.001", "N051 60.000", "E051 30.000", "N051 30.00",  " N051 30.000",
      "N051 30.000 ", "N51 30.000", "N051 30,000", "X051 30.000", "N051  30.00", "N-51 30.000",
      "",            "N051 3O.000", "N051\t30.000"};
  for (const char* text : latitudes)
  {
    double degrees = 42;
    EXPECT_FALSE(ReadAdifLatitude(text, degrees)) << text;
    EXPECT_EQ(degrees, 42);
  }
  for (const char* text : {"E180 00.001", "E181 00.000", "N010 00.000", "W999 00.000"})
  {
    double degrees = 42;
    EXPECT_FALSE(ReadAdifLongitude(text, degrees)) << text;
  }
}

// Made with GeographicLib's GeodSolve 2.1 when writing this test:
//   echo LAT1 LON1 LAT2 LON2 | GeodSolve -i -f -p 9    (s12 in m, azi1)
struct CGeodesicCase
{
  double Lat1, Lon1, Lat2, Lon2;
  double Km;
  double AzimuthDeg;
};
const CGeodesicCase Geodesics[] = {
    {51.520833333333336, -0.125, 51.5, 1.0, 78.136387, 91.259541503},
    {51.520833333333336, -0.125, 42.020833333333336, -71.95833333333333, 5360.507133, 288.463704130},
    {0, 0, 0, 90, 10018.754171, 90.000000000},
    {10, 20, -10.5, -159.7, 19944.176507, 195.559675234},
    {-33.875, 151.2, 40.7, -74.0, 15989.487477, 65.714812089},
    {89, 0, 89, 180, 223.387730, 0.000000000},
    {-45, 170, -45, -170, 1572.912207, 97.107196692},
    {0, 0, 45, 0, 4984.944378, 0.0},
};

double AngleGap(double a, double b)
{
  const double gap = std::fmod(std::fabs(a - b), 360.0);
  return gap > 180.0 ? 360.0 - gap : gap;
}

TEST(ContactPath, ShortWayIsTheGeodesic)
{
  for (const CGeodesicCase& c : Geodesics)
  {
    const CContactPath path = FindContactPath({c.Lat1, c.Lon1}, {c.Lat2, c.Lon2},
                                              EEarthModel::Ellipsoid, EPathWay::Short);
    EXPECT_NEAR(path.DistanceKm, c.Km, 1e-6) << c.Lat2 << " " << c.Lon2;
    EXPECT_LT(AngleGap(path.AzimuthDeg, c.AzimuthDeg), 1e-8) << c.Lat2 << " " << c.Lon2;
    EXPECT_GE(path.AzimuthDeg, 0.0);
    EXPECT_LT(path.AzimuthDeg, 360.0);
  }
}

TEST(ContactPath, LongWayTurnsRoundAndGoesTheRestOfTheWay)
{
  constexpr double EquatorKm = 2 * std::numbers::pi * 6378.137;
  // 4 x the quarter meridian: echo 90 | GeodSolve -L 0 0 0 -a -f -p 9 (s12 10001965.729313 m)
  constexpr double MeridianKm = 4 * 10001.965729313;
  for (const CGeodesicCase& c : Geodesics)
  {
    const CContactPosition from{c.Lat1, c.Lon1};
    const CContactPosition to{c.Lat2, c.Lon2};
    const CContactPath way = FindContactPath(from, to, EEarthModel::Ellipsoid, EPathWay::Long);
    EXPECT_LT(AngleGap(way.AzimuthDeg, c.AzimuthDeg + 180), 1e-8);
    const double round = way.DistanceKm + c.Km;
    EXPECT_GE(round, MeridianKm - 1e-6);
    EXPECT_LE(round, EquatorKm + 1e-6);
    // The same plane through the centre holds the far station's antipode,
    // and is the same seen from either end: the same way round.
    const CContactPosition antipode{-c.Lat2, c.Lon2 > 0 ? c.Lon2 - 180 : c.Lon2 + 180};
    const CContactPath toAntipode =
        FindContactPath(from, antipode, EEarthModel::Ellipsoid, EPathWay::Long);
    const CContactPath shortToAntipode =
        FindContactPath(from, antipode, EEarthModel::Ellipsoid, EPathWay::Short);
    EXPECT_NEAR(toAntipode.DistanceKm + shortToAntipode.DistanceKm, round, 1e-6);
    const CContactPath back = FindContactPath(to, from, EEarthModel::Ellipsoid, EPathWay::Long);
    EXPECT_NEAR(back.DistanceKm + c.Km, round, 1e-6);
  }
  // Along the equator and along a meridian the way round is exactly known.
  EXPECT_NEAR(FindContactPath({0, 0}, {0, 90}, EEarthModel::Ellipsoid, EPathWay::Long).DistanceKm,
              EquatorKm - 10018.754171, 1e-6);
  EXPECT_NEAR(FindContactPath({0, 0}, {45, 0}, EEarthModel::Ellipsoid, EPathWay::Long).DistanceKm,
              MeridianKm - 4984.944378, 1e-6);
  // The same place: the whole way round, along the meridian the geodesic names.
  EXPECT_NEAR(FindContactPath({60, 10}, {60, 10}, EEarthModel::Ellipsoid, EPathWay::Long).DistanceKm,
              MeridianKm, 1e-6);
}

TEST(ContactPath, SphereIsTheWindowsRange)
{
  const CContactPosition from{51.5, -0.125};
  const CContactPosition to{42.0, -72.0};
  double range = 0;
  double bearing = 0;
  CPath(CLocator(from.Latitude, from.Longitude), CLocator(to.Latitude, to.Longitude))
      .GetRangeAndBearing(range, bearing);
  const CContactPath shortWay = FindContactPath(from, to, EEarthModel::Sphere, EPathWay::Short);
  EXPECT_EQ(shortWay.DistanceKm, range);
  EXPECT_EQ(shortWay.AzimuthDeg, bearing);
  const CContactPath longWay = FindContactPath(from, to, EEarthModel::Sphere, EPathWay::Long);
  EXPECT_NEAR(longWay.DistanceKm, 2 * std::numbers::pi * EarthRadius - range, 1e-9);
  EXPECT_NEAR(longWay.AzimuthDeg, bearing - 180, 1e-9); // bearing is about 288
  // A quarter of the equator on the sphere.
  EXPECT_NEAR(FindContactPath({0, 0}, {0, 90}, EEarthModel::Sphere, EPathWay::Long).DistanceKm,
              1.5 * std::numbers::pi * EarthRadius, 1e-9);
}

// The contest rule by hand: 111.2 km x the angle (law of cosines), from the
// centre of IO91WM (51.520833 N, 0.125 W).
TEST(ContestDistance, FollowsTheRule)
{
  const CContactPosition own{51.5 + 1.0 / 48, -0.125};
  const struct
  {
    CContactPosition To;
    double Km;
  } cases[] = {
      {{51.5 + 1.0 / 48, -0.125}, 0.0},                    // the own square
      {{51.5 - 1.0 / 24 + 1.0 / 48, -0.125}, 4.633333333}, // IO91WL: 1/24 degree south
      {{52.5 + 1.0 / 48, 13.375}, 929.080114562},          // JO62QM
      {{-51.5625, 179.875}, 20011.366666667},              // RD98WK, a square from the antipode
      {{-51.5 - 1.0 / 48, 179.875}, 20016.0},              // the antipode itself
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ContestDistanceKm(own, c.To), c.Km, 1e-6) << c.To.Latitude << " " << c.To.Longitude;
}
} // namespace
