#include "terrain/GTOPO30.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TileFixture.h"

namespace
{

constexpr int Sea = -9999;

} // namespace

// The grid is big-endian int16 whatever the machine, rows are
// TOTALROWBYTES apart, and a position reads the point at or north-west of it.
TEST(GridRead, BigEndianRowsWithPadding)
{
  CTileFolder folder;
  folder.Write("W020N40.HDR", "NROWS 2 NCOLS 2 TOTALROWBYTES 8 NODATA -9999 "
                                  "ULXMAP 1 ULYMAP 1 XDIM 1 YDIM 1");
  folder.WriteBytes("W020N40.DEM", {0xFF, 0xF1, 0x01, 0x02, 0xAA, 0xAA, 0xAA, 0xAA,
                                    0x00, 0x07, 0x80, 0x00});
  CGTOPO30 reader(folder.Dir());
  struct CCase
  {
    double Lat, Lon;
    int Expected;
  };
  const CCase cases[] = {
    {0.5, 1.5, -15},         // row 0, col 0
    {1.0, 1.0, -15},         // exactly on the point
    {0.5, 2.5, 258},         // row 0, col 1
    {-0.5, 1.5, 7},          // row 1, col 0
    {-0.5, 2.5, -32768},     // row 1, col 1
    {1.9, 1.5, -15},         // under one spacing north of row 0
    {0.5, 0.1, -15},         // under one spacing west of column 0
    {2.0, 1.5, NoHeight},    // a whole spacing north
    {0.5, 0.0, NoHeight},    // a whole spacing west
    {-1.0, 1.5, NoHeight},   // row 2
    {0.5, 3.0, NoHeight},    // column 2
  };
  for (const CCase& c : cases)
    EXPECT_EQ(reader.GetHeight(c.Lat, c.Lon, false), c.Expected) << c.Lat << ", " << c.Lon;
}

TEST(GridRead, LookupMovesThePositionOntoItsGridPoint)
{
  CTileFolder folder;
  folder.WriteTile("W020N40", 1.0, 1.0, 0.5, {{1, 2, 3}, {4, 5, 6}});
  CGTOPO30 reader(folder.Dir());

  double lat = 0.3, lon = 1.9;
  EXPECT_EQ(reader.LookupGridPoint(lat, lon), 5);
  EXPECT_EQ(lat, 0.5);
  EXPECT_EQ(lon, 1.5);
  EXPECT_EQ(reader.GetCurrentTile(), 15);

  lat = 0.3, lon = 2.6; // column 3 is outside the grid
  EXPECT_EQ(reader.ReadGridPoint(lat, lon), NoHeight);
  EXPECT_EQ(lat, 0.3);
  EXPECT_EQ(lon, 2.6);

  lat = 50.0, lon = 50.0; // no tile: nothing changes
  EXPECT_EQ(reader.LookupGridPoint(lat, lon), NoHeight);
  EXPECT_EQ(lon, 50.0);
  EXPECT_EQ(reader.GetCurrentTile(), 15);
}

// A grid point past the end of a short grid file is a failed read, not 0.
TEST(GridRead, ShortGridFileYieldsNoHeight)
{
  CTileFolder folder;
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{10, 20}, {30, 40}});
  folder.WriteBytes("W020N40.DEM", {0x00, 0x0A, 0x00, 0x14, 0x00});
  CGTOPO30 reader(folder.Dir());
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, false), 10);
  EXPECT_EQ(reader.GetHeight(0.5, 2.5, false), 20);
  EXPECT_EQ(reader.GetHeight(-0.5, 1.5, false), NoHeight); // one byte of two
  EXPECT_EQ(reader.GetHeight(-0.5, 2.5, false), NoHeight); // nothing at all
  // The two missing points take no part in the mean: 15, not 7.5.
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), 15);

  folder.WriteBytes("W020N40.DEM", {});
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(0.5, 1.5, true), NoHeight);
}

// A header without a usable grid is never divided by or seeked with.
TEST(GridRead, HeaderWithoutUsableGridYieldsNoHeight)
{
  const std::string good = "NODATA -9999 ULXMAP 1 ULYMAP 1 ";
  const std::string cases[] = {
    "",
    "NROWS 2 NCOLS 2 TOTALROWBYTES 4 XDIM 0 YDIM 1",
    "NROWS 2 NCOLS 2 TOTALROWBYTES 4 XDIM 1 YDIM 0",
    "NROWS 2 NCOLS 2 TOTALROWBYTES 4 XDIM -1 YDIM 1",
    "NROWS 2 NCOLS 2 TOTALROWBYTES 4 XDIM 1 YDIM -1",
    "NROWS 0 NCOLS 2 TOTALROWBYTES 4 XDIM 1 YDIM 1",
    "NROWS 2 NCOLS -2 TOTALROWBYTES 4 XDIM 1 YDIM 1",
    "NROWS 2 NCOLS 2 TOTALROWBYTES 3 XDIM 1 YDIM 1",
    "NROWS 2 NCOLS 2 TOTALROWBYTES -4 XDIM 1 YDIM 1",
    "NROWS 2 NCOLS 2147483647 TOTALROWBYTES 2147483647 XDIM 1 YDIM 1",
  };
  for (const std::string& fields : cases)
  {
    SCOPED_TRACE(fields);
    CTileFolder folder;
    folder.Write("W020N40.HDR", good + fields);
    folder.WriteGrid("W020N40.DEM", {{10, 20}, {30, 40}});
    CGTOPO30 reader(folder.Dir());
    EXPECT_EQ(reader.GetHeight(0.5, 1.5, false), NoHeight);
    EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), NoHeight);
    EXPECT_EQ(reader.GetHeight(-0.5, 2.5, true), NoHeight);
  }
}

// Headers whose sizes are legal but absurd: offsets far past any file, and
// spacings so large that distances overflow. Nothing may stop or misbehave.
TEST(GridRead, AbsurdButUsableHeadersDoNotBreakTheLookup)
{
  struct CCase
  {
    const char* Fields;
    double Lat, Lon;
    int Raw;
  };
  const CCase cases[] = {
    {"NROWS 2147483647 NCOLS 1 TOTALROWBYTES 2147483647 XDIM 1 YDIM 1e-9", -1.0, 1.5,
     NoHeight},
    {"NROWS 2 NCOLS 1073741823 TOTALROWBYTES 2147483647 XDIM 1e-9 YDIM 1", 0.5, 1.5,
     NoHeight},
    {"NROWS 2 NCOLS 2 TOTALROWBYTES 4 XDIM 1e300 YDIM 1e300", 0.5, 1.5, 10},
    {"NROWS 2 NCOLS 2 TOTALROWBYTES 4 XDIM 1e-300 YDIM 1e-300", 1.0, 1.0, 10},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Fields);
    CTileFolder folder;
    folder.Write("W020N40.HDR",
                     std::string("NODATA -9999 ULXMAP 1 ULYMAP 1 ") + c.Fields);
    folder.WriteGrid("W020N40.DEM", {{10, 20}, {30, 40}});
    CGTOPO30 reader(folder.Dir());
    EXPECT_EQ(reader.GetHeight(c.Lat, c.Lon, false), c.Raw);
    const int interpolated = reader.GetHeight(c.Lat, c.Lon, true);
    if (c.Raw == NoHeight)
      EXPECT_EQ(interpolated, NoHeight);
    else
      EXPECT_TRUE(interpolated >= 10 && interpolated <= 40) << interpolated;
  }
}

// One 2 x 2 cell whose north-west point is (1, 1), spacing 1; values are
// given north-west, north-east, south-west, south-east.
TEST(Interpolation, KnownAnswersInOneCell)
{
  struct CCase
  {
    const char* What;
    int Nw, Ne, Sw, Se;
    double Lat, Lon;
    int Expected;
  };
  const CCase cases[] = {
    {"centre: plain mean", 100, 200, 300, 401, 0.5, 1.5, 250},
    {"centre: sea point left out", Sea, 10, 20, 30, 0.5, 1.5, 20},
    {"quarter south-east of the corner", 100, 200, 300, 400, 0.75, 1.25, 210},
    {"on the corner itself", 100, 200, 300, 1000, 1.0, 1.0, 155},
    {"one land value", 37, Sea, Sea, Sea, 0.5, 1.5, 37},
    {"one negative land value", -5, Sea, Sea, Sea, 0.5, 1.5, -5},
    {"negative mean -2.67 rounds to -3", -2, -3, -3, Sea, 0.5, 1.5, -3},
    {"negative mean -0.67 rounds to -1", 0, -1, -1, Sea, 0.5, 1.5, -1},
    {"negative half -2.5 rounds up to -2", -2, -3, Sea, Sea, 0.5, 1.5, -2},
    {"positive half 12.5 rounds up to 13", 12, 13, Sea, Sea, 0.5, 1.5, 13},
    {"0 is land", 0, Sea, Sea, Sea, 0.5, 1.5, 0},
    {"all sea", Sea, Sea, Sea, Sea, 0.5, 1.5, Sea},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.What);
    CTileFolder folder;
    folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{c.Nw, c.Ne}, {c.Sw, c.Se}});
    CGTOPO30 reader(folder.Dir());
    EXPECT_EQ(reader.GetHeight(c.Lat, c.Lon, true), c.Expected);
  }
}

TEST(Interpolation, NoDataIsTheHeadersOwnValue)
{
  CTileFolder folder;
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{-500, -500}, {-500, -500}}, -500);
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(0.5, 1.5, true), -500);

  // -9999 is land to a tile whose NODATA is something else.
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{-9999, -500}, {-500, -500}}, -500);
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(0.5, 1.5, true), -9999);
}

// Neighbours off the grid or beyond longitude 180 find no height; sea and
// no height together give the sea value, and land among them is averaged.
TEST(Interpolation, EdgesOfGridAndWorld)
{
  CTileFolder folder;
  folder.WriteTile("E140N40", 1.0, 179.0, 1.0, {{10}, {30}});
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{Sea}, {Sea}});
  CGTOPO30 reader(folder.Dir());
  EXPECT_EQ(reader.GetHeight(0.5, 179.5, true), 20);        // P2, P4 past 180
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), Sea);         // P2, P4 off the grid
  EXPECT_EQ(reader.GetHeight(0.5, 180.0, true), NoHeight);  // 180 is in no tile
  EXPECT_EQ(reader.GetHeight(0.5, -180.0, true), NoHeight); // W180N40 absent
  EXPECT_EQ(reader.GetHeight(90.0, 0.0, true), NoHeight);
}

TEST(Interpolation, NormalisationFoldsPolesAndWrapsLongitude)
{
  struct CCase
  {
    double Lat, Lon, ExpectedLat, ExpectedLon;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const CCase cases[] = {
    {95.0, 10.0, 85.0, -170.0},   {-95.0, 10.0, -85.0, -170.0},
    {0.0, 190.0, 0.0, -170.0},    {0.0, -190.0, 0.0, 170.0},
    {90.0, 180.0, 90.0, 180.0},   {-90.0, -180.0, -90.0, -180.0},
    {0.0, 540.0, 0.0, 180.0},     {0.0, 900.0, 0.0, 180.0},
    {10.0, -725.0, 10.0, -5.0},   {0.0, 3600.5, 0.0, 0.5},
    {0.0, inf, 0.0, inf},
  };
  for (const CCase& c : cases)
  {
    double lat = c.Lat, lon = c.Lon;
    CGTOPO30::NormalisePosition(lat, lon);
    EXPECT_EQ(lat, c.ExpectedLat) << c.Lat << ", " << c.Lon;
    EXPECT_EQ(lon, c.ExpectedLon) << c.Lat << ", " << c.Lon;
  }
  // Huge longitudes must end the wrapping too.
  for (double lon : {1e300, -1e300, 1e17})
  {
    double lat = 0.0;
    CGTOPO30::NormalisePosition(lat, lon);
    EXPECT_TRUE(lon >= -180.0 && lon <= 180.0) << lon;
  }

  CTileFolder folder;
  folder.WriteTile("W180N90", 85.0, -170.0, 1.0, {{1234}});
  CGTOPO30 reader(folder.Dir());
  EXPECT_EQ(reader.GetHeight(95.0, 10.0, false), 1234);
  EXPECT_EQ(reader.GetHeight(84.5, 190.0, false), 1234);
  EXPECT_EQ(reader.GetHeight(0.0, inf, true), NoHeight);
  EXPECT_EQ(reader.GetHeight(std::nan(""), 0.0, true), NoHeight);
}

// Overlapping tiles: the first present tile in catalogue order serves.
TEST(Interpolation, OverlappingTilesInCatalogueOrder)
{
  CTileFolder folder;
  folder.WriteTile("UKMAP", 51.0, -1.0, 1.0, {{1, 1}, {1, 1}});
  folder.WriteTile("EUModified", 51.0, -1.0, 1.0, {{2, 2}, {2, 2}});
  folder.WriteTile("W020N90", 51.0, -1.0, 1.0, {{3, 3}, {3, 3}});
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(50.5, -0.5, true), 1);
  folder.Remove("UKMAP.HDR");
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(50.5, -0.5, true), 2);
  folder.Remove("EUModified.DEM");
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(50.5, -0.5, true), 3);
}

// Around the corner at 10 S, 20 W each neighbour comes from another tile.
// P1, P3 and P4 lie half a diagonal away on 1-degree grids; P2 comes from a
// 10-degree grid and lands 9.5 degrees away, beyond the last tile's diagonal.
TEST(Interpolation, NeighbourBeyondTheDiagonalCountsForNothing)
{
  CTileFolder folder;
  folder.WriteTile("W060N40", -9.0, -21.0, 1.0, {{100}});
  folder.WriteTile("W020N40", 0.0, -20.0, 10.0, {{1000}});
  folder.WriteTile("W060S10", -10.0, -21.0, 1.0, {{100}});
  folder.WriteTile("W020S10", -10.0, -20.0, 1.0, {{100}});
  CGTOPO30 reader(folder.Dir());
  // A negative weight for P2 would pull the mean to about 1319.
  EXPECT_EQ(reader.GetHeight(-9.5, -20.5, true), 100);
  EXPECT_EQ(reader.GetCurrentTile(), 24); // W020S10, the tile read last
}

// When every land neighbour lies beyond the diagonal the total weight is 0:
// the result is the plain mean of the land values.
TEST(Interpolation, NoWeightLeftGivesThePlainMean)
{
  CTileFolder folder;
  folder.WriteTile("W060N40", -9.0, -21.0, 1.0, {{Sea}});
  folder.WriteTile("W020N40", 0.0, -20.0, 10.0, {{1000}});
  folder.WriteTile("W060S10", -10.0, -60.0, 5.0, {{2000, 2000, 2000, 2000, 2000, 2000,
                                                   2000, 2000}});
  folder.WriteTile("W020S10", -10.0, -20.0, 1.0, {{Sea}});
  // Weights of about -8.1 and -3.1 would give 1277 if they were used.
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(-9.5, -20.5, true), 1500);
}

// Files that vanish after the probe: a missing header keeps the loaded tile,
// a missing grid leaves none loaded.
TEST(Interpolation, FilesRemovedAfterTheProbe)
{
  CTileFolder folder;
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{5, 5}, {5, 5}});
  folder.WriteTile("E020N40", 1.0, 21.0, 1.0, {{6, 6}, {6, 6}});
  CGTOPO30 reader(folder.Dir());
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), 5);

  folder.Remove("E020N40.HDR");
  EXPECT_EQ(reader.GetHeight(0.5, 21.5, true), NoHeight);
  EXPECT_EQ(reader.GetCurrentTile(), 15);
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, false), 5);

  folder.WriteTile("E020N40", 1.0, 21.0, 1.0, {{6, 6}, {6, 6}});
  folder.Remove("E020N40.DEM");
  EXPECT_EQ(reader.GetHeight(0.5, 21.5, false), NoHeight);
  EXPECT_EQ(reader.GetCurrentTile(), -1);
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), 5);
}
