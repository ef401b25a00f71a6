// Shaded relief over a hill made for the test and over the sample data.
#include "map/MapProjection.h"
#include "map/ReliefTiles.h"
#include "terrain/TerrainSources.h"

#include "MapQtApp.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>

using namespace std::chrono_literals;

namespace
{
constexpr int HgtPosts = 1201;
constexpr int HgtVoid = -32768;

// An SRTM tile (big-endian int16, rows from the north) of the south-west
// corner given; height(lat, lon) gives each post.
void WriteHgt(const std::string& path, int south, int west, const std::function<int(double, double)>& height)
{
  std::string bytes;
  for (int r = 0; r < HgtPosts; ++r)
    for (int c = 0; c < HgtPosts; ++c)
    {
      const auto v = std::uint16_t(std::int16_t(height(south + 1.0 - double(r) / (HgtPosts - 1),
                                                       west + double(c) / (HgtPosts - 1))));
      bytes += char(v >> 8);
      bytes += char(v & 0xff);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

int Grey(const QImage& image, int x, int y)
{
  return qRed(image.pixel(x, y)); // premultiplied grey: lighter is higher
}

int Alpha(const QImage& image, int x, int y)
{
  return qAlpha(image.pixel(x, y));
}

// A cone 1500 m high in the middle of the zoom 10 tile over 10.5 N 11.5 E,
// on flat ground at 100 m, with a void band along the tile's south edge.
class ReliefHill : public ::testing::Test
{
protected:
  static constexpr int Z = 10;
  int X = 0, Y = 0;
  void SetUp() override
  {
    EnsureMapQtApp();
    const CMapPixel spot = MapWorldPixel(10.5, 11.5, Z);
    X = int(spot.X / MapTileSizePx);
    Y = int(spot.Y / MapTileSizePx);
    Centre = MapLatLonOfWorldPixel((X + 0.5) * MapTileSizePx, (Y + 0.5) * MapTileSizePx, Z);
    const CMapLatLon south = MapLatLonOfWorldPixel(X * MapTileSizePx, (Y + 0.9) * MapTileSizePx, Z);
    const CMapLatLon northWest = MapLatLonOfWorldPixel((X - 0.1) * MapTileSizePx, (Y - 0.1) * MapTileSizePx, Z);
    const CMapLatLon southEast = MapLatLonOfWorldPixel((X + 1.1) * MapTileSizePx, (Y + 1.1) * MapTileSizePx, Z);
    const int lat0 = 10, lon0 = 11;
    ASSERT_TRUE(northWest.Latitude < lat0 + 1 && southEast.Latitude > lat0 && northWest.Longitude > lon0 &&
                southEast.Longitude < lon0 + 1)
      << "the tile lies in one SRTM tile";
    WriteHgt(Folder.Path(Name(lat0, lon0)), lat0, lon0, [&](double lat, double lon) {
      if (lat < south.Latitude)
        return HgtVoid;
      const double dist = std::hypot(lat - Centre.Latitude, (lon - Centre.Longitude) * std::cos(lat * M_PI / 180));
      return int(std::max(100.0, 1500.0 - 14000.0 * dist));
    });
  }
  static std::string Name(int lat, int lon)
  {
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%c%03d.hgt", lat >= 0 ? 'N' : 'S', std::abs(lat), lon >= 0 ? 'E' : 'W',
                  std::abs(lon));
    return name;
  }
  CScratchFolder Folder{"vorlane-relief"};
  CMapLatLon Centre;
};

TEST_F(ReliefHill, LitFromTheNorthWestFlatGreyClearWithoutHeights)
{
  CTerrainSources terrain(Folder.Dir());
  ASSERT_NEAR(terrain.GetHeight(Centre.Latitude, Centre.Longitude).Metres, 1500, 10);
  const std::optional<QImage> tile = MakeReliefTile(terrain, Z, X, Y);
  ASSERT_TRUE(tile.has_value());
  ASSERT_EQ(tile->size(), QSize(256, 256));

  const int flat = int(std::lround(std::sqrt(0.5) * ReliefOpacity * 255));
  EXPECT_NEAR(Grey(*tile, 10, 10), flat, 1) << "flat ground: lit at the sun's height";
  EXPECT_EQ(Alpha(*tile, 10, 10), int(std::lround(ReliefOpacity * 255)));
  // The cone's flanks, 30 pixels out from its top in each direction.
  const int nw = Grey(*tile, 128 - 30, 128 - 30), se = Grey(*tile, 128 + 30, 128 + 30);
  const int ne = Grey(*tile, 128 + 30, 128 - 30), sw = Grey(*tile, 128 - 30, 128 + 30);
  EXPECT_GT(nw, flat + 10) << "facing the light";
  EXPECT_LT(se, flat - 10) << "facing away";
  EXPECT_NEAR(ne, sw, 3) << "across the light: alike";
  EXPECT_NEAR(ne, flat, 12);
  for (int x : {0, 100, 255})
    EXPECT_EQ(Alpha(*tile, x, 252), 0) << "the void band: no height, nothing drawn";
}

TEST_F(ReliefHill, InterpolatedShadingFollowsShadingOfEveryPixel)
{
  CTerrainSources terrain(Folder.Dir());
  const std::optional<QImage> coarse = MakeReliefTile(terrain, Z, X, Y);
  const std::optional<QImage> fine = MakeReliefTile(terrain, Z, X, Y, 1);
  ASSERT_TRUE(coarse && fine);
  int worst = 0;
  for (int y = 0; y < 220; ++y) // above the void band, whose edge moves with the step
    for (int x = 0; x < 256; ++x)
      if (std::abs(std::hypot(x - 128.0, y - 128.0)) > 6) // the cone's top is a kink
        worst = std::max(worst, std::abs(Grey(*coarse, x, y) - Grey(*fine, x, y)));
  EXPECT_LE(worst, 12);
}

TEST_F(ReliefHill, TheSourceMakesTilesInTheBackgroundAndTellsOfThem)
{
  CReliefTileSource source(Folder.Dir());
  int arrivals = 0;
  source.SetTileArrived([&] { ++arrivals; });
  const CMapTileSpot hill{Z, X, Y, 0, 0}, elsewhere{Z, X + 40, Y, 0, 0}, tooFarOut{MinReliefZoom - 1, 0, 0, 0, 0};
  EXPECT_FALSE(source.Tile(hill).has_value()) << "never made in the caller";
  EXPECT_FALSE(source.Tile(elsewhere).has_value());
  EXPECT_FALSE(source.Tile(tooFarOut).has_value());
  source.WaitForPending(60s);
  ASSERT_TRUE(source.Tile(hill).has_value()) << source.Problem();
  EXPECT_FALSE(source.Tile(elsewhere).has_value()) << "no height anywhere in it: no tile";
  QCoreApplication::processEvents();
  EXPECT_EQ(arrivals, 2);
  EXPECT_EQ(source.Problem(), "");
}

// Over the sample data: every grid node of the tile is shaded exactly where
// the terrain sources give a land height, clear elsewhere (sea, no data).
TEST(ReliefSample, ShadedWhereTheSampleTerrainIsClearElsewhere)
{
  EnsureMapQtApp();
  CTerrainSources terrain(VORLANE_DATA_DIR);
  constexpr int z = 7;
  const CMapPixel island = MapWorldPixel(49.5, -125.0, z);
  const int x = int(island.X / MapTileSizePx), y = int(island.Y / MapTileSizePx);
  const std::optional<QImage> tile = MakeReliefTile(terrain, z, x, y);
  ASSERT_TRUE(tile.has_value());
  int land = 0, clear = 0;
  std::set<int> greys;
  for (int py = 0; py < MapTileSizePx; py += ReliefSampleStepPx)
    for (int px = 0; px < MapTileSizePx; px += ReliefSampleStepPx)
    {
      const CMapLatLon place = MapLatLonOfWorldPixel(x * MapTileSizePx + px, y * MapTileSizePx + py, z);
      const bool isLand = terrain.GetHeight(place.Latitude, place.Longitude).Kind == EHeightKind::Land;
      EXPECT_EQ(Alpha(*tile, px, py) > 0, isLand) << px << "," << py;
      if (isLand)
      {
        ++land;
        greys.insert(Grey(*tile, px, py));
      }
      else
        ++clear;
    }
  EXPECT_GT(land, 100);
  EXPECT_GT(clear, 100);
  EXPECT_GT(greys.size(), 20u) << "mountains shade in many greys";

  const CMapPixel sahara = MapWorldPixel(23.0, 10.0, z);
  EXPECT_FALSE(MakeReliefTile(terrain, z, int(sahara.X / 256), int(sahara.Y / 256)).has_value());
}
} // namespace
