// Files in the terrain folder that look like tiles but cannot serve: each is
// skipped like a missing tile, listed once with its reason, and nothing
// blocks (a FIFO is never opened) or crashes.
#include "terrain/TerrainSources.h"

#include "FineTileFixture.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Whole metres on every 3 arc-second post, and exact under bilinear.
double PlaneMetres(double lat, double lon)
{
  return 1200.0 * (lat + lon);
}
int Plane(double lat, double lon)
{
  return static_cast<int>(std::lround(PlaneMetres(lat, lon)));
}

std::map<std::string, std::string> SkippedByName(const CTerrainSources& sources)
{
  std::map<std::string, std::string> byName;
  for (const CSkippedTile& skipped : sources.Skipped())
    EXPECT_TRUE(byName.emplace(skipped.File, skipped.Reason).second) << "twice: " << skipped.File;
  return byName;
}
} // namespace

TEST(BadFineTiles, EachKindIsSkippedOnceWithItsReason)
{
  CTileFolder folder;
  // One good tile, so that the bad ones sit among usable ones.
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  // Not a tile GDAL can read.
  folder.Write("N11E010.hgt", "not elevation data");
  folder.Write("garbage.tif", "II*\0 not really a TIFF");
  // An SRTM name with a size GDAL reads (1801 x 3601) but SRTM tiles never have.
  folder.Write("N12E010.hgt", "");
  std::filesystem::resize_file(folder.Path("N12E010.hgt"), 1801u * 3601u * 2u);
  // GeoTIFFs that are not one band of heights on a plain north-up grid (a
  // projected one is used).
  FineTiles::CGeoTiff rotated;
  const double tilted[6] = {10.0, 0.5, 0.1, 14.0, 0.0, -0.5};
  std::copy(tilted, tilted + 6, rotated.GeoTransform);
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("rotated.tif"), rotated, [](int, int) { return 1.0; }));
  FineTiles::CGeoTiff projected;
  const double utm[6] = {500000.0, 30.0, 0.0, 4000000.0, 0.0, -30.0};
  std::copy(utm, utm + 6, projected.GeoTransform);
  projected.Epsg = 32632;
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("projected.tif"), projected, [](int, int) { return 1.0; }));
  FineTiles::CGeoTiff colour;
  colour.Bands = 3;
  colour.Type = GDT_Byte;
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("colour.tif"), colour, [](int, int) { return 1.0; }));
  FineTiles::CGeoTiff bytes;
  bytes.Type = GDT_Byte;
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("bytes.TIF"), bytes, [](int, int) { return 1.0; }));
  // Not regular files: a FIFO (an open would block), a folder, a dangling link.
  ASSERT_EQ(::mkfifo(folder.Path("N13E010.hgt").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(folder.Path("fifo.tif").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.Path("N14E010.hgt.zip"));
  std::filesystem::create_symlink(folder.Path("nowhere.hgt"), folder.Path("N15E010.hgt"));
  std::filesystem::create_symlink("N16E010.hgt", folder.Path("N16E010.hgt"));
  // A GTOPO30 tile whose grid is a FIFO (reported by the cached reading).
  folder.Write("W020N40.HDR", "NROWS 2\nNCOLS 2\nTOTALROWBYTES 4\nNODATA -9999\n"
                                  "ULXMAP 10.5\nULYMAP 11.5\nXDIM 1\nYDIM 1\n");
  ASSERT_EQ(::mkfifo(folder.Path("W020N40.DEM").c_str(), 0600), 0);
  // Names that are no tiles are not looked at at all.
  folder.Write("readme.txt", "");
  folder.Write("N10E010.hgt.txt", "");

  CTerrainSources sources(folder.Dir());
  ASSERT_EQ(sources.FineTiles().size(), 2u);
  EXPECT_TRUE(sources.FineTiles()[0].File == "projected.tif" ||
              sources.FineTiles()[1].File == "projected.tif");
  const std::map<std::string, std::string> skipped = SkippedByName(sources);
  const std::map<std::string, std::string> expected = {
    {"N11E010.hgt", "GDAL cannot read it"},
    {"garbage.tif", "GDAL cannot read it"},
    {"N12E010.hgt", "wrong size for an SRTM tile (1801 x 3601)"},
    {"rotated.tif", "geotransform is not a plain north-up grid"},
    {"colour.tif", "has 3 bands, not one"},
    {"bytes.TIF", "posts are Byte, not Int16 or Float32"},
    {"N13E010.hgt", "not a regular file (a FIFO)"},
    {"fifo.tif", "not a regular file (a FIFO)"},
    {"N14E010.hgt.zip", "not a regular file (a folder)"},
    {"N15E010.hgt", "a link to a file that does not exist"},
    {"N16E010.hgt", "a loop of links"},
    {"W020N40.DEM", "not a regular file (a FIFO)"},
  };
  EXPECT_EQ(skipped, expected);

  // The good tile serves; where the bad ones lie there is no height, and
  // asking never blocks on the FIFOs.
  EXPECT_EQ(sources.GetHeight(10.5, 10.5).Height, Plane(10.5, 10.5));
  EXPECT_EQ(sources.GetHeight(10.5, 10.5).Source, "N10E010.hgt");
  for (double lat : {11.5, 12.5, 13.5, 14.5, 15.5, 16.5})
    EXPECT_EQ(sources.GetHeight(lat, 10.5).Height, NoHeight) << lat;

  // The window's reading lists the fine tiles the same way.
  CTerrainSources perRequest(folder.Dir(), ETerrainReading::PerRequest);
  EXPECT_EQ(perRequest.Skipped().size(), expected.size() - 1);
}

TEST(BadFineTiles, ProjectedTileInsideGeographicRangeIsTakenAsProjected)
{
  // Metres that happen to look like degrees: the coordinate system decides,
  // and puts these 10-11 m east of UTM 32's false origin, on the equator
  // some 4.5 degrees east, not at 11 N 10 E.
  CTileFolder folder;
  FineTiles::CGeoTiff tiff;
  tiff.Epsg = 32632;
  const double gt[6] = {10.0, 0.5, 0.0, 12.0, 0.0, -0.5};
  std::copy(gt, gt + 6, tiff.GeoTransform);
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("small_metres.tif"), tiff, [](int, int) { return 5.0; }));
  CTerrainSources sources(folder.Dir());
  EXPECT_TRUE(sources.Skipped().empty());
  ASSERT_EQ(sources.FineTiles().size(), 1u);
  const CFineTileInfo& tile = sources.FineTiles()[0];
  EXPECT_NEAR(tile.Lat0, 0.0, 0.001);
  EXPECT_GT(tile.Lon0, 4.4);
  EXPECT_LT(tile.Lon0, 4.6);
  EXPECT_EQ(sources.GetHeight(11.5, 10.5).Kind, EHeightKind::None);
}

TEST(BadFineTiles, TwoInstancesAndATileGoneAfterTheScan)
{
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  FineTiles::WriteHgt(folder.Path("N11E010.hgt"), 1201, 11, 10, Plane);
  CTerrainSources first(folder.Dir());
  CTerrainSources second(folder.Dir(), ETerrainReading::PerRequest, nullptr);
  EXPECT_EQ(first.GetHeight(10.25, 10.75).Height, Plane(10.25, 10.75));
  EXPECT_EQ(second.GetHeight(10.25, 10.75).Height, Plane(10.25, 10.75));

  // Replaced by a FIFO after the folder was read: the read fails, the tile
  // is dropped and listed, and nothing blocks.
  folder.Remove("N11E010.hgt");
  ASSERT_EQ(::mkfifo(folder.Path("N11E010.hgt").c_str(), 0600), 0);
  for (CTerrainSources* sources : {&first, &second})
  {
    EXPECT_EQ(sources->GetHeight(11.5, 10.5).Height, NoHeight);
    EXPECT_EQ(sources->GetHeight(11.5, 10.5).Height, NoHeight);
    ASSERT_EQ(sources->Skipped().size(), 1u);
    EXPECT_EQ(sources->Skipped()[0].File, "N11E010.hgt");
    EXPECT_EQ(sources->GetHeight(10.5, 10.5).Height, Plane(10.5, 10.5));
  }
}

TEST(BadFineTiles, ASmallCacheStillGivesEveryHeight)
{
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  FineTiles::WriteHgt(folder.Path("N11E010.hgt"), 1201, 11, 10, Plane);
  auto cache = std::make_shared<CTileCache>(1); // every tile evicts the last
  CTerrainSources sources(folder.Dir(), ETerrainReading::Cached, cache);
  for (int i = 0; i < 6; ++i)
  {
    const double lat = 10.3 + (i % 2);
    EXPECT_EQ(sources.GetHeight(lat, 10.4).Height, static_cast<int>(std::floor(PlaneMetres(lat, 10.4) + 0.5))) << lat;
  }
  // Rows read lately are kept beside the cache, so it may hold nothing.
  EXPECT_LE(cache->Count(), 1u);
}

TEST(BadFineTiles, AnImpossibleFloatPostGivesWayLikeAVoid)
{
  CTileFolder folder;
  FineTiles::CGeoTiff tiff; // posts at 0 and 1 degree: 2 x 2
  const double gt[6] = {-0.5, 1.0, 0.0, 1.5, 0.0, -1.0};
  std::copy(gt, gt + 6, tiff.GeoTransform);
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("wild.tif"), tiff, [](int r, int c) {
    return r == 0 && c == 0 ? 1e30 : 5.0;
  }));
  folder.WriteTile("W020N40", 1.5, -0.5, 1.0, std::vector<std::vector<int>>(3, std::vector<int>(3, 7)));
  CTerrainSources sources(folder.Dir());
  const struct
  {
    double Latitude, Longitude;
    int Height;
    const char* Source;
  } cases[] = {
    {0.0, 1.0, 5, "wild.tif"},         // leans only on a 5 m post
    {0.5, 0.5, 7, "GTOPO30 W020N40"},  // leans on the 1e30 m post
    {1.0, 0.0, 7, "GTOPO30 W020N40"},  // is the 1e30 m post
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(sources.GetHeight(c.Latitude, c.Longitude).Height, c.Height) << c.Latitude << " " << c.Longitude;
    EXPECT_EQ(sources.GetHeight(c.Latitude, c.Longitude).Source, c.Source);
  }
}

TEST(BadFineTiles, AZippedTileWhoseEntryDoesNotOpenIsSkippedNotRead)
{
  // The zip's directory is intact, so GDAL takes the tile, but the entry's
  // own header names an unknown compression: GDAL 3.6 would crash reading it.
  CTileFolder folder;
  std::filesystem::copy_file(std::string(VORLANE_DATA_DIR) + "/N36W085.hgt.zip",
                             folder.Path("N36W085.hgt.zip"));
  {
    std::fstream zip(folder.Path("N36W085.hgt.zip"), std::ios::in | std::ios::out | std::ios::binary);
    zip.seekp(8); // compression method of the first local header
    zip.write("\xf8\xff", 2);
  }
  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    EXPECT_TRUE(sources.FineTiles().empty());
    ASSERT_EQ(sources.Skipped().size(), 1u);
    EXPECT_EQ(sources.Skipped()[0].Reason, "GDAL cannot read it");
    EXPECT_EQ(sources.GetHeight(36.6, -84.3).Height, NoHeight);
  }
}
