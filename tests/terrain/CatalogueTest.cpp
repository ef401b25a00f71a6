#include "terrain/GTOPO30.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "TileFixture.h"

namespace
{

int IndexOf(const std::string& name)
{
  for (int i = 0; i < TileCount; ++i)
    if (name == TileCatalogue[i].Name)
      return i;
  return -1;
}

void TouchAll(const CTileFolder& folder)
{
  for (const CTileInfo& tile : TileCatalogue)
    folder.Touch(tile.Name);
}

} // namespace

TEST(TileCatalogue, RegionalTilesComeFirstThenW020N90)
{
  ASSERT_EQ(TileCatalogue.size(), 35u);
  EXPECT_STREQ(TileCatalogue[0].Name, "UKMAP");
  EXPECT_EQ(TileCatalogue[0].LatMin, 48.0);
  EXPECT_EQ(TileCatalogue[0].LatMax, 62.0);
  EXPECT_EQ(TileCatalogue[0].LonMin, -12.0);
  EXPECT_EQ(TileCatalogue[0].LonMax, 6.0);
  EXPECT_STREQ(TileCatalogue[1].Name, "EUModified");
  EXPECT_EQ(TileCatalogue[1].LatMin, 37.5);
  EXPECT_EQ(TileCatalogue[1].LatMax, 70.0);
  EXPECT_EQ(TileCatalogue[1].LonMin, -20.0);
  EXPECT_EQ(TileCatalogue[1].LonMax, 20.0);
  EXPECT_STREQ(TileCatalogue[2].Name, "W020N90");
}

// Each world tile's name spells its north-west corner, its size follows its
// row, the rows run north to south and west to east after W020N90, and the
// 33 tiles cover the globe once.
TEST(TileCatalogue, WorldTilesMatchTheirNamesAndCoverTheGlobeOnce)
{
  std::set<std::string> names;
  for (int i = 2; i < TileCount; ++i)
  {
    const CTileInfo& t = TileCatalogue[i];
    const std::string name = t.Name;
    SCOPED_TRACE(name);
    ASSERT_EQ(name.size(), 7u);
    names.insert(name);
    const double lon = std::stod(name.substr(1, 3)) * (name[0] == 'W' ? -1 : 1);
    const double lat = std::stod(name.substr(5, 2)) * (name[4] == 'S' ? -1 : 1);
    EXPECT_EQ(t.LonMin, lon);
    EXPECT_EQ(t.LatMax, lat);
    const bool s60 = t.LatMax == -60.0;
    EXPECT_EQ(t.LonMax - t.LonMin, s60 ? 60.0 : 40.0);
    EXPECT_EQ(t.LatMax - t.LatMin, s60 ? 30.0 : 50.0);
    if (i > 3)
    {
      const CTileInfo& before = TileCatalogue[i - 1];
      EXPECT_TRUE(before.LatMax > t.LatMax ||
                  (before.LatMax == t.LatMax && before.LonMin < t.LonMin));
    }
  }
  EXPECT_EQ(names.size(), 33u);

  for (double lat = -89.5; lat < 90.0; lat += 1.0)
    for (double lon = -179.5; lon < 180.0; lon += 1.0)
    {
      int covering = 0;
      for (int i = 2; i < TileCount; ++i)
      {
        const CTileInfo& t = TileCatalogue[i];
        covering += t.LatMin <= lat && lat < t.LatMax && t.LonMin <= lon && lon < t.LonMax;
      }
      ASSERT_EQ(covering, 1) << lat << ", " << lon;
    }
}

TEST(TerrainReader, FileNamesUseTheFolderAndUpperCaseExtensions)
{
  CGTOPO30 defaults(".");
  EXPECT_EQ(defaults.GetDirectory(), ".");
  EXPECT_EQ(defaults.TileFileName(0, ".HDR"), "./UKMAP.HDR");
  EXPECT_EQ(defaults.TileFileName(0, ".DEM"), "./UKMAP.DEM");

  CGTOPO30 elsewhere("/some/where");
  EXPECT_EQ(elsewhere.TileFileName(1, ".DEM"), "/some/where/EUModified.DEM");

  CGTOPO30 explicitFolder("tiles");
  EXPECT_EQ(explicitFolder.TileFileName(34, ".HDR"), "tiles/E120S60.HDR");
  EXPECT_EQ(explicitFolder.GetCurrentTile(), -1);
}

// With every tile present, the first covering entry wins and shared edges
// belong to the tile north or east of them.
TEST(TerrainReader, FindTilePicksTheFirstCoveringTileInCatalogueOrder)
{
  CTileFolder folder;
  TouchAll(folder);
  CGTOPO30 reader(folder.Dir());
  for (int i = 0; i < TileCount; ++i)
    ASSERT_TRUE(reader.IsAvailable(i)) << TileCatalogue[i].Name;

  struct CCase
  {
    double Lat, Lon;
    const char* Tile; // nullptr: no tile
  };
  const CCase cases[] = {
    {50.0, 0.0, "UKMAP"},
    {48.0, -12.0, "UKMAP"},
    {62.0, 0.0, "EUModified"},
    {50.0, 6.0, "EUModified"},
    {38.0, 0.0, "EUModified"},
    {37.5, 0.0, "EUModified"},
    {37.0, 0.0, "W020N40"},
    {75.0, 0.0, "W020N90"},
    {40.0, -50.0, "W060N90"},
    {39.999, -50.0, "W060N40"},
    {0.0, 20.0, "E020N40"},
    {0.0, 19.999, "W020N40"},
    {-70.0, 0.0, "W000S60"},
    {-70.0, -0.001, "W060S60"},
    {-90.0, -180.0, "W180S60"},
    {-60.0, 179.999, "E140S10"},
    {89.999, 179.999, "E140N90"},
    {90.0, 0.0, nullptr},
    {0.0, 180.0, nullptr},
    {-90.001, 0.0, nullptr},
    {0.0, -180.001, nullptr},
    {std::nan(""), 0.0, nullptr},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(reader.FindTile(c.Lat, c.Lon), c.Tile ? IndexOf(c.Tile) : -1)
      << c.Lat << ", " << c.Lon;
}

TEST(TerrainReader, MissingFilesHandBritainDownTheCatalogue)
{
  CTileFolder folder;
  TouchAll(folder);
  const int britain[] = {IndexOf("UKMAP"), IndexOf("EUModified"), IndexOf("W020N90")};

  EXPECT_EQ(CGTOPO30(folder.Dir()).FindTile(54.0, -2.0), britain[0]);
  folder.Remove("UKMAP.DEM"); // header alone is not enough
  EXPECT_EQ(CGTOPO30(folder.Dir()).FindTile(54.0, -2.0), britain[1]);
  folder.Remove("EUModified.HDR"); // nor is a grid alone
  EXPECT_EQ(CGTOPO30(folder.Dir()).FindTile(54.0, -2.0), britain[2]);
  folder.Remove("W020N90.HDR");
  folder.Remove("W020N90.DEM");
  EXPECT_EQ(CGTOPO30(folder.Dir()).FindTile(54.0, -2.0), -1);
}

TEST(TerrainReader, EmptyOrMissingFolderHasNoTiles)
{
  CTileFolder folder;
  for (const std::string& dir : {folder.Dir(), folder.Dir() + "/absent"})
  {
    CGTOPO30 reader(dir);
    for (int i = 0; i < TileCount; ++i)
      EXPECT_FALSE(reader.IsAvailable(i));
    EXPECT_EQ(reader.FindTile(50.0, 0.0), -1);
    EXPECT_EQ(reader.GetHeight(50.0, 0.0, true), NoHeight);
    EXPECT_EQ(reader.GetHeight(50.0, 0.0, false), NoHeight);
  }
}

TEST(TerrainReader, ProbeRunsOnceAtConstruction)
{
  CTileFolder folder;
  CGTOPO30 before(folder.Dir());
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{7, 7}, {7, 7}});
  EXPECT_EQ(before.FindTile(0.5, 1.5), -1);
  EXPECT_EQ(before.GetHeight(0.5, 1.5, true), NoHeight);
  CGTOPO30 after(folder.Dir());
  EXPECT_EQ(after.GetHeight(0.5, 1.5, true), 7);
}

// Tiles unpacked with lower-case names are found, each file on its own, and
// the catalogue spelling wins when both exist.
TEST(TerrainReader, LowerCaseFileNamesAreFound)
{
  CTileFolder folder;
  folder.WriteTile("UKMAP", 51.0, -1.0, 1.0, {{11}});
  folder.Rename("UKMAP.HDR", "ukmap.hdr");
  folder.Rename("UKMAP.DEM", "ukmap.dem");
  folder.WriteTile("EUModified", 51.0, -1.0, 1.0, {{22}});
  folder.WriteGrid("eumodified.dem", {{33}});
  folder.WriteTile("W020N90", 51.0, -1.0, 1.0, {{44}});
  folder.Rename("W020N90.DEM", "w020n90.dem");

  CGTOPO30 reader(folder.Dir());
  EXPECT_TRUE(reader.IsAvailable(IndexOf("UKMAP")));
  EXPECT_TRUE(reader.IsAvailable(IndexOf("W020N90")));
  EXPECT_EQ(reader.GetHeight(50.5, -0.5, false), 11);

  folder.Remove("ukmap.dem");
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(50.5, -0.5, false), 22);
  folder.Remove("EUModified.DEM");
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(50.5, -0.5, false), 33);
  folder.Remove("eumodified.dem");
  EXPECT_EQ(CGTOPO30(folder.Dir()).GetHeight(50.5, -0.5, false), 44);
}
