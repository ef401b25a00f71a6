#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(Datum, NotANumberEndsAtOnce)
{
  CLocator location;
  double lat = 0, lon = 0;
  location.Wgs84ToOsgb36(std::nan(""), 0.0, lat, lon);
  EXPECT_TRUE(std::isnan(lat));
}
} // namespace
