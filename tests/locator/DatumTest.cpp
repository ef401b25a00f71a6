#include "locator/DatumShift.h"
#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr double ArcSecond = 1.0 / 3600;

// Reference from PROJ with the same seven parameters:
//   echo "-2 52" | cs2cs -f "%.9f" +proj=longlat +datum=WGS84 +to +proj=longlat +ellps=airy
//     +towgs84=446.448,-125.157,542.06,0.1502,0.247,0.8421,-20.4894
//   -1.998589368	51.999575067
TEST(Datum, Wgs84ToOsgb36AgreesWithProj)
{
  CLocator location;
  double latitude = 0, longitude = 0;
  location.Wgs84ToOsgb36(52.0, -2.0, latitude, longitude);
  EXPECT_NEAR(latitude, 51.999575067, 1e-7);
  EXPECT_NEAR(longitude, -1.998589368, 1e-7);
  // A few arc-seconds: about 1.5 south and 5 east.
  EXPECT_NEAR((52.0 - latitude) / ArcSecond, 1.53, 0.05);
  EXPECT_NEAR((longitude + 2.0) / ArcSecond, 5.08, 0.05);
}

TEST(Datum, RoundTripReturnsCloseButNotExactly)
{
  CLocator location;
  const double points[][2] = {{52, -2}, {50.06, -5.71}, {60.15, -1.15}, {51.48, 0.0}};
  for (const auto& p : points)
  {
    double lat = 0, lon = 0, backLat = 0, backLon = 0;
    location.Wgs84ToOsgb36(p[0], p[1], lat, lon);
    location.Osgb36ToWgs84(lat, lon, backLat, backLon);
    EXPECT_NEAR(backLat, p[0], 1e-3 * ArcSecond);
    EXPECT_NEAR(backLon, p[1], 1e-3 * ArcSecond);
  }
}

TEST(Datum, InPlaceFormsGiveTheSameNumbers)
{
  CLocator location;
  double lat = 0, lon = 0;
  location.Osgb36ToWgs84(51.5, -1.0, lat, lon);
  double inLat = 51.5, inLon = -1.0;
  location.Osgb36ToWgs84InPlace(inLat, inLon);
  EXPECT_EQ(inLat, lat);
  EXPECT_EQ(inLon, lon);
  location.Wgs84ToOsgb36(51.5, -1.0, lat, lon);
  inLat = 51.5, inLon = -1.0;
  location.Wgs84ToOsgb36InPlace(inLat, inLon);
  EXPECT_EQ(inLat, lat);
  EXPECT_EQ(inLon, lon);
}

// The rounds stop on the move between two latitudes, judged without their
// angles: the judgement must be the angles' own for moves within a hair of
// the limit, where the tangent of the move and two rounded atan2 results part
// from the exact move, as well as for the plain cases.
TEST(Datum, LatitudeMoveIsJudgedAsTheAnglesWouldBe)
{
  // A round's pair is (y, x) = r (sin, cos) of its latitude; the first
  // round's x is shortened by 1 - e^2 (its pair is not on a circle with the next).
  const double radii[] = {6.4e6, 1.0, 3.9e3};
  const double shorten[] = {1.0, 1.0 - 0.0066705397616};
  const double latitudes[] = {0.0, 0.3, 0.87, 0.9, 1.0, 1.2, 1.5, -0.7};
  int nearLimit = 0;
  int checked = 0;
  for (double r : radii)
    for (double k : shorten)
      for (double latitude : latitudes)
        for (int step = -400; step <= 400; ++step)
        {
          // Moves from 1e-8 (1 - 4e-6) to 1e-8 (1 + 4e-6), densest near the limit.
          const double fraction = step * std::fabs(step) * 2.5e-11;
          const double move = LatitudeConvergenceRad * (1.0 + fraction);
          for (double sign : {1.0, -1.0})
          {
            const double next = latitude + sign * move;
            const double py = r * std::sin(latitude) / k;
            const double px = r * std::cos(latitude);
            const double y = r * std::sin(next);
            const double x = r * std::cos(next) * k;
            const bool byAngles =
                std::fabs(std::atan2(py, px) - std::atan2(y, x)) > LatitudeConvergenceRad;
            ASSERT_EQ(LatitudeMoved(py, px, y, x), byAngles)
                << r << " " << k << " " << latitude << " " << fraction << " " << sign;
            nearLimit += std::fabs(fraction) < 1e-6;
            ++checked;
          }
        }
  EXPECT_GT(nearLimit, 1000);

  struct
  {
    double PreviousY, PreviousX, Y, X;
    const char* Why;
  } cases[] = {
      {5e6, 4e6, 5e6, 4e6, "no move"},
      {5e6, 4e6, 5.001e6, 4e6, "a large move"},
      {5e6, 0.0, 5.1e6, 0.0, "at the pole both are pi/2"},
      {1.0, 1.0, -1.0, -1e-300, "a move beyond a right angle"},
      {-1.0, 1.0, 1.0, -1.0, "from -pi/4 to 3 pi/4"},
      {0.0, 0.0, 0.0, 0.0, "atan2(0, 0) both times"},
      {std::nan(""), 4e6, 5e6, 4e6, "not a number"},
      {5e6, 4e6, std::nan(""), 4e6, "not a number"},
      {1e-300, 1.0, 2e-300, 1.0, "tiny"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LatitudeMoved(c.PreviousY, c.PreviousX, c.Y, c.X),
              std::fabs(std::atan2(c.PreviousY, c.PreviousX) - std::atan2(c.Y, c.X)) >
                  LatitudeConvergenceRad)
        << c.Why;
}

// The shift's latitude comes with its sine, cosine and tangent read off the
// cartesian coordinates: they must be those of the angle.
TEST(Datum, AnglesComeWithTheirSineCosineAndTangent)
{
  for (double lat = 45.0; lat <= 65.0; lat += 0.37)
    for (double lon = -15.0; lon <= 5.0; lon += 0.53)
    {
      const COsgb36Angles a = Wgs84ToOsgb36Angles(lat, lon);
      EXPECT_NEAR(a.SinLatitude, std::sin(a.Latitude), 4e-16) << lat << " " << lon;
      EXPECT_NEAR(a.CosLatitude, std::cos(a.Latitude), 4e-16) << lat << " " << lon;
      EXPECT_NEAR(a.TanLatitude, std::tan(a.Latitude), 1e-15) << lat << " " << lon;
      CLocator location;
      double osgbLat = 0, osgbLon = 0;
      location.Wgs84ToOsgb36(lat, lon, osgbLat, osgbLon);
      EXPECT_DOUBLE_EQ(a.Latitude * (180 / std::numbers::pi), osgbLat);
      EXPECT_DOUBLE_EQ(a.Longitude * (180 / std::numbers::pi), osgbLon);
    }
}

TEST(Datum, NotANumberEndsAtOnce)
{
  CLocator location;
  double lat = 0, lon = 0;
  location.Wgs84ToOsgb36(std::nan(""), 0.0, lat, lon);
  EXPECT_TRUE(std::isnan(lat));
}
} // namespace
