#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// The Ordnance Survey's published worked example of the projection:
// OSGB36 52°39'27.2531" N, 1°43'4.5177" E is E 651409.903 m, N 313177.270 m.
TEST(NationalGrid, ProjectionReproducesTheOrdnanceSurveyExample)
{
  CLocator location;
  const double latitude = 52 + 39 / 60.0 + 27.2531 / 3600;
  const double longitude = 1 + 43 / 60.0 + 4.5177 / 3600;
  double easting = 0, northing = 0;
  Osgb36ToGridMetres(location, latitude, longitude, easting, northing);
  EXPECT_NEAR(easting, 651409.903, 0.003);
  EXPECT_NEAR(northing, 313177.270, 0.003);
}

// WGS84 points through PROJ with the same Helmert parameters and projection:
//   cs2cs -f "%.4f" +proj=longlat +datum=WGS84 +to +proj=tmerc +lat_0=49 +lon_0=-2
//     +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy
//     +towgs84=446.448,-125.157,542.06,0.1502,0.247,0.8421,-20.4894 +units=m +no_defs
struct CProjPoint
{
  double Latitude;
  double Longitude;
  double Easting;
  double Northing;
  const char* Place;
};

const CProjPoint ProjPoints[] = {
    {51.4778, -0.0014, 538890.1047, 177320.4956, "Greenwich"},
    {56.7969, -5.0036, 216671.8492, 771287.3330, "Ben Nevis"},
    {50.0657, -5.7132, 134369.6108, 25005.0511, "Land's End"},
    {60.1546, -1.1494, 447323.7285, 1141427.8941, "Lerwick"},
    {52.6286, 1.2974, 623255.2723, 308531.7983, "Norwich"},
    {52.0, -2.0, 400096.8323, 233506.4741, "on the central meridian"},
    {60.85, -0.885, 460690.1934, 1219091.9884, "Muckle Flugga"},
};

TEST(NationalGrid, AgreesWithProjWithinAMetre)
{
  for (const CProjPoint& p : ProjPoints)
  {
    CLocator location(p.Latitude, p.Longitude);
    int easting = 0, northing = 0;
    ASSERT_EQ(location.GetGridMetres(easting, northing), 1) << p.Place;
    EXPECT_NEAR(easting, p.Easting, 1.0) << p.Place;
    EXPECT_NEAR(northing, p.Northing, 1.0) << p.Place;
  }
}

TEST(NationalGrid, InputAndOutputWindows)
{
  struct
  {
    double Latitude;
    double Longitude;
    bool OnGrid;
    const char* Why;
  } cases[] = {
      {45.0, 0.0, false, "inside the input window but south of the false origin"},
      {65.0, 5.0, false, "easting beyond 700 km"},
      {44.9, 0.0, false, "input window"},
      {50.0, 5.1, false, "input window"},
      {std::nan(""), -2.0, false, "not a number"},
      {52.0, std::nan(""), false, "not a number"},
      {52.0, -2.0, true, ""},
  };
  CLocator location;
  for (const auto& c : cases)
  {
    int e = -1, n = -1;
    char letters[3] = {'x', 'x', 'x'};
    EXPECT_EQ(location.LatLonToGrid(c.Latitude, c.Longitude, e, n, letters), c.OnGrid ? 1 : 0)
        << c.Latitude << " " << c.Longitude << " " << c.Why;
    if (!c.OnGrid)
    {
      EXPECT_EQ(letters[0], 'x') << "nothing is filled on failure";
    }
  }
}

TEST(NationalGrid, SquareLettersFromMetres)
{
  struct
  {
    double Easting;
    double Northing;
    const char* Letters;
    int EastingInSquare;
    int NorthingInSquare;
  } cases[] = {
      {0, 0, "SV", 0, 0},
      {699999.6, 1299999.5, "JH", 0, 0},
      {0.5, 0.4, "SV", 1, 0},
      {538890.2, 177320.7, "TQ", 38890, 77321},
      {459900, 1213500, "HP", 59900, 13500},
      {123456, 654321, "NR", 23456, 54321},
      // The far corner of the letter table: column and row 4 of both grids.
      {1499999.4, 1999999.4, "EE", 99999, 99999},
      {-0.6, 0, "SV", 0, 0}, // rounds to 0, which is on the grid
      // Metres beyond the letter table have no letters (and no metres in a square).
      {-150000, 0, "", 0, 0},
      {0, -100000, "", 0, 0},
      {1499999.5, 0, "", 0, 0},
      {0, 1999999.5, "", 0, 0},
      {3e9, 0, "", 0, 0},
      {0, -3e9, "", 0, 0},
      {std::nan(""), 0, "", 0, 0},
      {0, INFINITY, "", 0, 0},
  };
  CLocator location;
  for (const auto& c : cases)
  {
    char letters[3] = {};
    int e = -1, n = -1;
    location.GridLettersFromMetres(c.Easting, c.Northing, letters, e, n);
    EXPECT_STREQ(letters, c.Letters) << c.Easting << " " << c.Northing;
    EXPECT_EQ(e, c.EastingInSquare);
    EXPECT_EQ(n, c.NorthingInSquare);
  }
}

TEST(NationalGrid, MetresFromSquareLetters)
{
  struct
  {
    const char* Letters;
    int Easting;
    int Northing;
  } cases[] = {{"TQ", 500000, 100000}, {"HP", 400000, 1200000}, {"SV", 0, 0},
               {"NB", 100000, 900000}, {"JE", 900000, 1400000}, {"OV", 500000, 500000}};
  CLocator location;
  for (const auto& c : cases)
  {
    int e = -1, n = -1;
    location.MetresFromGridLetters(c.Letters, e, n);
    EXPECT_EQ(e, c.Easting) << c.Letters;
    EXPECT_EQ(n, c.Northing) << c.Letters;
  }
}

// The full metres are the letters' square corner plus the metres within it,
// on and off the grid, including points whose metres round across a square's edge.
TEST(NationalGrid, FullMetresAgreeWithTheSquareLetters)
{
  int onGrid = 0;
  for (double lat = 45.0; lat <= 65.0; lat += 0.0731)
    for (double lon = -15.0; lon <= 5.0; lon += 0.0917)
    {
      const CLocator location(lat, lon);
      int e = 0, n = 0;
      char letters[3] = {};
      const int lettered = location.LatLonToGrid(lat, lon, e, n, letters);
      int easting = -1, northing = -1;
      ASSERT_EQ(location.GetGridMetres(easting, northing), lettered) << lat << " " << lon;
      if (!lettered)
        continue;
      ++onGrid;
      int squareEasting = 0, squareNorthing = 0;
      location.MetresFromGridLetters(letters, squareEasting, squareNorthing);
      EXPECT_EQ(easting, squareEasting + e) << lat << " " << lon;
      EXPECT_EQ(northing, squareNorthing + n) << lat << " " << lon;
    }
  EXPECT_GT(onGrid, 10000);
  // 99999.5 m and more rounds into the next square: points across SV/SW's edge,
  // at steps of about 7 mm.
  std::set<int> eastings;
  for (double lon = -6.18792; lon <= -6.18787; lon += 0.0000001)
  {
    const CLocator location(50.0, lon);
    int e = 0, n = 0;
    char letters[3] = {};
    ASSERT_EQ(location.LatLonToGrid(50.0, lon, e, n, letters), 1);
    int squareEasting = 0, squareNorthing = 0;
    location.MetresFromGridLetters(letters, squareEasting, squareNorthing);
    int easting = 0, northing = 0;
    ASSERT_EQ(location.GetGridMetres(easting, northing), 1);
    EXPECT_EQ(easting, squareEasting + e) << lon;
    EXPECT_EQ(northing, squareNorthing + n) << lon;
    eastings.insert(easting);
  }
  EXPECT_TRUE(eastings.count(99999) && eastings.count(100000)) << "the sweep missed the edge";
}

// The grid metres come from one path that never goes through degrees (the
// shift hands the projection radians and the latitude's sine, cosine and
// tangent); the separate steps through degrees must round to the same metres
// but where they lie within a hair of a half metre.
TEST(NationalGrid, GridMetresAgreeWithTheShiftAndProjectionThroughDegrees)
{
  int compared = 0;
  for (double lat = 49.5; lat <= 61.0; lat += 0.0113)
    for (double lon = -8.5; lon <= 2.0; lon += 0.0171)
    {
      const CLocator location(lat, lon);
      int easting = 0, northing = 0;
      if (!location.GetGridMetres(easting, northing))
        continue;
      double osgbLat = 0, osgbLon = 0, e = 0, n = 0;
      location.Wgs84ToOsgb36(lat, lon, osgbLat, osgbLon);
      Osgb36ToGridMetres(location, osgbLat, osgbLon, e, n);
      EXPECT_LE(std::fabs(e - easting), 0.5 + 1e-6) << lat << " " << lon;
      EXPECT_LE(std::fabs(n - northing), 0.5 + 1e-6) << lat << " " << lon;
      ++compared;
    }
  EXPECT_GT(compared, 300000);
}

// PROJ's inverse of the south-west corner of square SV (0, 0):
// -7.55715984 49.76680723
TEST(NationalGrid, InverseAgreesWithProj)
{
  CLocator location;
  double lat = 0, lon = 0;
  location.GridToLatLon(0, 0, "SV", lat, lon);
  EXPECT_NEAR(lat, 49.76680723, 1e-5);
  EXPECT_NEAR(lon, -7.55715984, 1e-5);
}

TEST(NationalGrid, ForwardThenInverseReturnsWithinAMetre)
{
  CLocator location;
  const double metre = 1.0 / 111000; // degrees of latitude, roughly
  for (double lat = 49.9; lat < 60.9; lat += 0.37)
    for (double lon = -7.9; lon < 1.8; lon += 0.41)
    {
      int e = 0, n = 0;
      char letters[3] = {};
      if (!location.LatLonToGrid(lat, lon, e, n, letters))
        continue;
      double backLat = 0, backLon = 0;
      location.GridToLatLon(n, e, letters, backLat, backLon);
      EXPECT_NEAR(backLat, lat, metre) << lat << " " << lon;
      EXPECT_NEAR(backLon, lon, metre / std::cos(lat * M_PI / 180)) << lat << " " << lon;
    }
}
} // namespace
