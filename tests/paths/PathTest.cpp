/*
 * Tests CPath, which is built from two CLocator points and gives the great-circle range in km and
 * the initial bearing in degrees, plus destination points and points along the path, all on a
 * sphere of radius EarthRadius. Measure builds a fresh path for each query and reads
 * GetRangeAndBearing into a small struct. BearingGap compares angles modulo a full turn, so a
 * result near 360 can match a reference of 0. Table-driven tests loop over reference rows and use
 * SCOPED_TRACE to name the failing pair of points. The tests share no state beyond the constant
 * tables.
 */
#include "paths/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr double Pi = std::numbers::pi;

// Smallest difference between two bearings, degrees.
double BearingGap(double a, double b)
{
  // fmod keeps the gap in [0, 360), and a gap over 180 is folded back. For example, a = 359.9 and
  // b = 0.1 give 359.8, which is returned as 0.2. This lets a computed 359.99995 match a reference
  // due-north bearing of 0.0000.
  const double gap = std::fmod(std::fabs(a - b), 360.0);
  return gap > 180.0 ? 360.0 - gap : gap;
}

// Holds the two outputs of GetRangeAndBearing: the range in km and the initial bearing in degrees.
struct CRangeAndBearing
{
  double Range;
  double Bearing;
};

// The path is const, so this also checks that GetRangeAndBearing can be called on a const CPath.
CRangeAndBearing Measure(double lat1, double lon1, double lat2, double lon2)
{
  const CPath path(CLocator(lat1, lon1), CLocator(lat2, lon2));
  CRangeAndBearing result{};
  path.GetRangeAndBearing(result.Range, result.Bearing);
  return result;
}

// Reference figures from the npm package geodesy 2.4 (spherical model), made with
//   npm install geodesy@2   (in a scratch folder)
//   import LatLon from 'geodesy/latlon-spherical.js';
//   p.distanceTo(q, 6378160) / 1000, p.initialBearingTo(q)      -> printed .toFixed(4)
//   p.destinationPoint(km * 1000, bearing, 6378160).lat / .lon  -> printed .toFixed(4)
const double ReferenceRounding = 0.0001;
const double Tolerance = 0.001; // km and degrees; the reference is printed to 4 decimals

// Each row gives a start, an end, the expected range in km and the expected initial bearing in
// degrees. The rows include both directions of one path, crossings of the 180 meridian, offsets of
// a metre or less, near-antipodal points and points near a pole.
const struct
{
  double Lat1, Lon1, Lat2, Lon2, RangeKm, BearingDeg;
} GeodesyPaths[] = {
    {51.5, 0, 52.5, 1, 130.7227, 31.2260},
    {52.5, 1, 51.5, 0, 130.7227, 212.0140},
    {0, 179, 0, -179, 222.6398, 90.0000},
    {0, -179, 0, 179, 222.6398, 270.0000},
    {0.5, 0, 0.45, 0, 5.5660, 180.0000},
    {51.5, 0, 51.5, -0.07, 4.8509, 270.0274},
    {51.5, 0, 51.5, 0.07, 4.8509, 89.9726},
    {51.5, -1.25, 50.600662, -1.25, 100.1142, 180.0000},
    {51.5, -1.25, 52.399338, -1.25, 100.1142, 0.0000},
    {51.5, -1.25, 51.50001, -1.25, 0.0011, 0.0000},
    {51.5, -1.25, 51.5, -1.25001, 0.0007, 270.0000},
    {51.4778, -0.0015, 40.7128, -74.006, 5585.8285, 288.4313},
    {-33.8688, 151.2093, -33.4489, -70.6693, 11359.4670, 145.2827},
    {45, 0, -44, 179, 19900.8487, 35.8499},
    {89.9, 0, 89.9, 180, 22.2640, 0.0000},
    {-45, 170, -46, -175, 1173.9009, 100.7670},
    {56.7969, -5.0036, 53.0685, -4.0763, 419.2505, 171.4865},
    {-80, -60, 10, 100, 12175.3254, 159.0816},
};

// Each row gives a start, a bearing, a distance in km and the expected end point. A bearing of -90
// must act as 270, and a distance of 0 must return the start.
const struct
{
  double Lat, Lon, BearingDeg, DistanceKm, DestLat, DestLon;
} GeodesyDestinations[] = {
    {51.5, 0, 270, 100, 51.4911, -1.4429},
    {51.5, 0, -90, 100, 51.4911, -1.4429},
    {0, 179, 90, 222, 0.0000, -179.0057},
    {60, -3, 45, 5000, 59.6444, 95.9132},
    {-33.8688, 151.2093, 100, 10000, -8.3850, -113.3195},
    {10, -170, 280, 3000, 13.4321, 162.6858},
    {51.5, -1.25, 0, 0, 51.5000, -1.2500},
};
} // namespace

// EXPECT_EQ compares exactly, so the constant must be the same double as the literal 6378.16.
TEST(Path, EarthRadiusIsTheToolsOwnSphere) { EXPECT_EQ(EarthRadius, 6378.16); }

TEST(Path, AgreesWithGeodesyReference)
{
  for (const auto& c : GeodesyPaths)
  {
    SCOPED_TRACE(::testing::Message() << c.Lat1 << "," << c.Lon1 << " -> " << c.Lat2 << ","
                                      << c.Lon2);
    const CRangeAndBearing got = Measure(c.Lat1, c.Lon1, c.Lat2, c.Lon2);
    // Range is compared directly, while bearing goes through BearingGap so that the wrap between 0
    // and 360 does not count as an error.
    EXPECT_NEAR(got.Range, c.RangeKm, Tolerance + ReferenceRounding);
    EXPECT_LE(BearingGap(got.Bearing, c.BearingDeg), Tolerance + ReferenceRounding)
        << "bearing " << got.Bearing;
  }
}

TEST(Path, BearingIsTrueAtEveryDistanceAndAcrossTheDateLine)
{
  // Exact figures: the rounding of a short path or the side of the 180
  // meridian must not turn south into north or east into west.
  const struct
  {
    double Lat1, Lon1, Lat2, Lon2, Bearing;
  } cases[] = {
      {0.5, 0, 0.45, 0, 180},          // 5.6 km due south
      {51.5, 0, 50.6, 0, 180},         // 100 km due south
      {51.5, 0, 52.4, 0, 0},           // 100 km due north
      {0.5, 0, 0.5000001, 0, 0},       // about 1 cm north
      {0.5, 0, 0.4999999, 0, 180},     // about 1 cm south
      {0, 0, 0, -0.07, 270},           // short, due west along the equator
      {0, 0, 0, 0.07, 90},             // short, due east
      {0, 179, 0, -179, 90},           // eastwards across 180
      {0, -179, 0, 179, 270},          // westwards across 180
      {0, 179.99, 0, -179.99, 90},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.Lat1 << "," << c.Lon1 << " -> " << c.Lat2 << ","
                                      << c.Lon2);
    // The tolerance of 1e-6 degrees is far tighter than the reference tables. Offsets such as 1e-7
    // degrees (about 1 cm) must still give the exact cardinal bearing.
    EXPECT_NEAR(Measure(c.Lat1, c.Lon1, c.Lat2, c.Lon2).Bearing, c.Bearing, 1e-6);
  }

  // The 4.85 km path due west along 51.5 N starts a hair north of west.
  const double westwards = Measure(51.5, 0, 51.5, -0.07).Bearing;
  // On a sphere the great circle between two points on one parallel starts slightly poleward, so
  // the bearing lies just above 270. The reference gives 270.0274.
  EXPECT_GT(westwards, 270.0);
  EXPECT_LT(westwards, 270.1);
}

TEST(Path, BearingStaysBelowAFullTurn)
{
  // lat1 takes 7 values from -89.5 to 89.0, and lon1 takes 9 values from -180 to 180. The offsets
  // of ±1e-9 degrees probe rounding where a bearing sits next to 0 or 360.
  for (double lat1 = -89.5; lat1 <= 90; lat1 += 29.75)
    for (double lon1 = -180; lon1 <= 180; lon1 += 45)
      for (double dLat : {-1e-9, 0.0, 1e-9, 0.3})
        for (double dLon : {-1e-9, 0.0, 1e-9, -0.3})
        {
          const double lat2 = std::fmin(90.0, lat1 + dLat);
          // At lon1 = -180 the negative offsets are clamped back to -180, so the second point
          // stays in range.
          const double lon2 = std::fmax(-180.0, lon1 + dLon);
          const double bearing = Measure(lat1, lon1, lat2, lon2).Bearing;
          EXPECT_GE(bearing, 0.0) << lat1 << "," << lon1 << " " << dLat << "," << dLon;
          // 360 itself is excluded, so a bearing that rounds up to a full turn must be reported as
          // 0.
          EXPECT_LT(bearing, 360.0) << lat1 << "," << lon1 << " " << dLat << "," << dLon;
        }
}

TEST(Path, EqualPointsGiveZeroRangeAndBearing)
{
  const double points[][2] = {{51.5, -1.25}, {0, 0}, {-33.8688, 151.2093}, {90, 0},
                              {-90, 180},    {0, 180}, {56.7969, -5.0036}};
  for (const auto& p : points)
  {
    // The points include both poles and the 180 meridian. EXPECT_EQ demands exactly 0.0, with no
    // residue from the trigonometry.
    const CRangeAndBearing got = Measure(p[0], p[1], p[0], p[1]);
    EXPECT_EQ(got.Range, 0.0) << p[0] << "," << p[1];
    EXPECT_EQ(got.Bearing, 0.0) << p[0] << "," << p[1];
  }
}

TEST(Path, BackBearingIsItsOwnPathNotPlus180)
{
  const CRangeAndBearing there = Measure(51.5, 0, 52.5, 1);
  const CRangeAndBearing back = Measure(52.5, 1, 51.5, 0);
  EXPECT_DOUBLE_EQ(there.Range, back.Range);
  // Great-circle initial bearings are not reverse courses. Here the reference gives 31.2260 out
  // and 212.0140 back, and 212.0140 is 0.788 away from 211.2260.
  EXPECT_GT(BearingGap(back.Bearing, there.Bearing + 180), 0.5);
}

TEST(Path, DestinationAgreesWithGeodesyWithinLongitudeRange)
{
  for (const auto& c : GeodesyDestinations)
  {
    SCOPED_TRACE(::testing::Message() << c.Lat << "," << c.Lon << " on " << c.BearingDeg
                                      << " for " << c.DistanceKm << " km");
    // The second point only completes the constructor. GetDestination works from the start alone,
    // as the next test shows.
    const CPath path(CLocator(c.Lat, c.Lon), CLocator(c.Lat + 1, c.Lon));
    double lat = 0, lon = 0;
    path.GetDestination(c.BearingDeg, c.DistanceKm, lat, lon);
    EXPECT_NEAR(lat, c.DestLat, Tolerance + ReferenceRounding);
    EXPECT_NEAR(lon, c.DestLon, Tolerance + ReferenceRounding);
    // The result must be normalised into [-180, 180]. For example, starting at 179 and going 222
    // km east ends at -179.0057, not 180.9943.
    EXPECT_GE(lon, -180.0);
    EXPECT_LE(lon, 180.0);
  }
}

TEST(Path, DestinationIgnoresTheSecondPointAndKeepsTheStartMeridian)
{
  // The start lies on the 180 meridian. The two second points differ, yet a zero distance must
  // return the start unchanged, with longitude 180 and not -180.
  const CPath a(CLocator(51.5, 180), CLocator(0.0, 0.0));
  const CPath b(CLocator(51.5, 180), CLocator(-40, -120));
  double latA = 0, lonA = 0, latB = 0, lonB = 0;
  a.GetDestination(0, 0, latA, lonA);
  b.GetDestination(0, 0, latB, lonB);
  EXPECT_DOUBLE_EQ(latA, 51.5);
  EXPECT_DOUBLE_EQ(lonA, 180.0);
  EXPECT_EQ(latA, latB);
  EXPECT_EQ(lonA, lonB);

  // Over the pole the other side of the globe is reached, still in range.
  const CPath polar(CLocator(89.0, 10.0), CLocator(0.0, 0.0));
  double lat = 0, lon = 0;
  // The distance equals 2 degrees of arc. From 89 N heading north, the path passes the pole after
  // 1 degree and comes down 1 degree on the opposite meridian, ending at 89 N and 10 - 180 = -170.
  polar.GetDestination(0, 2 * (Pi / 180) * EarthRadius, lat, lon);
  EXPECT_NEAR(lat, 89.0, 1e-9);
  EXPECT_NEAR(lon, -170.0, 1e-9);
}

TEST(Path, PointAlongPathAtItsRangeIsTheSecondPoint)
{
  for (const auto& c : GeodesyPaths)
  {
    if (c.Lat1 == c.Lat2 && c.Lon1 == c.Lon2)
      continue;
    const CPath path(CLocator(c.Lat1, c.Lon1), CLocator(c.Lat2, c.Lon2));
    double range = 0, bearing = 0, lat = 0, lon = 0;
    path.GetRangeAndBearing(range, bearing);
    // Feeding the path's own range back in must land on its second point.
    path.GetPointAlongPath(range, lat, lon);
    SCOPED_TRACE(::testing::Message() << c.Lat1 << "," << c.Lon1 << " -> " << c.Lat2 << ","
                                      << c.Lon2);
    EXPECT_NEAR(lat, c.Lat2, 1e-6);
    // The longitude error is scaled by cos(latitude), which turns it into a ground-like distance,
    // so rows near 89.9 N are not failed on meaningless longitude differences. BearingGap handles
    // the wrap between 180 and -180.
    EXPECT_LE(BearingGap(lon, c.Lon2) * std::cos(c.Lat2 * Pi / 180), 1e-6);
  }
}

// From or to a pole every path is a meridian: a point along it must lie on
// that meridian, as far from both ends as the range says, whichever
// longitude the pole was given.
TEST(Path, PathsFromAndToAPoleFollowTheirMeridian)
{
  // Meridian is the longitude of the end that is not at a pole. For example, -90,30 -> -89,45 must
  // run along 45, whatever longitude the pole was given.
  const struct
  {
    double Lat1, Lon1, Lat2, Lon2, Meridian;
  } cases[] = {
      {-90, 30, -89, 45, 45},   {-90, 30, -60, -120, -120}, {-90, -180, -80, 179, 179},
      {-90, 0, 10, 90, 90},     {90, 0, 89, -135, -135},    {90, 170, 80, 10, 10},
      {90, -45, 0, -45, -45},   {-89, 45, -90, 30, 45},     {50, 10, 90, 0, 10},
      {-10, -100, -90, 77, -100}, {89.5, 120, 90, -60, 120},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.Lat1 << "," << c.Lon1 << " -> " << c.Lat2 << ","
                                      << c.Lon2);
    const CPath path(CLocator(c.Lat1, c.Lon1), CLocator(c.Lat2, c.Lon2));
    double range = 0, bearing = 0;
    path.GetRangeAndBearing(range, bearing);
    // Along a meridian the range is the latitude difference in radians times the radius. For
    // example, -90 to 10 spans 100 degrees, about 11132 km.
    EXPECT_NEAR(range, std::fabs(c.Lat2 - c.Lat1) * (Pi / 180) * EarthRadius, 1e-6);
    for (double share : {0.001, 0.25, 0.5, 0.75, 0.999})
    {
      double lat = 0, lon = 0;
      path.GetPointAlongPath(share * range, lat, lon);
      // Along a meridian, latitude changes linearly with distance.
      EXPECT_NEAR(lat, c.Lat1 + share * (c.Lat2 - c.Lat1), 1e-6) << share;
      EXPECT_LE(BearingGap(lon, c.Meridian), 1e-6) << share << ": " << lon;
      // The distances from the point to each end must add up to the whole range, so the point lies
      // on the path and not merely on the meridian.
      EXPECT_NEAR(Measure(c.Lat1, c.Lon1, lat, lon).Range, share * range, 1e-6) << share;
      EXPECT_NEAR(Measure(lat, lon, c.Lat2, c.Lon2).Range, (1 - share) * range, 1e-6) << share;
    }
  }
}
