// What a height means, whatever number a GTOPO30 tile uses for its voids:
// its own NODATA value is sea, a grid point outside every grid is no height,
// and both readings agree on the kind as on the number.
#include "terrain/TerrainSources.h"

#include "FineTileFixture.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Grid points at 2, 1 and 0 N by 0, 1 and 2 E: sea to the west, land east.
void WriteCoast(const CTileFolder& folder, int noData)
{
  folder.WriteTile("W020N40", 2.0, 0.0, 1.0,
                   {{noData, noData, 100}, {noData, noData, 100}, {noData, noData, 300}}, noData);
}
} // namespace

TEST(HeightKind, ATilesOwnNoDataIsSeaWhateverItsValue)
{
  struct CCase
  {
    double Latitude;
    double Longitude;
    EHeightKind Kind;
    int Metres; // for land
    bool FromTile;
  };
  const CCase cases[] = {
      {1.5, 0.5, EHeightKind::Sea, 0, true},     // four void points
      {1.5, 1.5, EHeightKind::Land, 100, true},  // two void, two land points
      {1.0, 2.0, EHeightKind::Land, 145, true},  // on a land point, the grid's edge east
      {20.0, 10.0, EHeightKind::None, 0, false}, // in the tile's area, beyond its grid
      {50.0, 50.0, EHeightKind::None, 0, false}, // no tile
  };
  for (const int noData : {-9999, -500, 0, 32767})
    for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
    {
      SCOPED_TRACE("NODATA " + std::to_string(noData) +
                   (reading == ETerrainReading::Cached ? " cached" : " per request"));
      CTileFolder folder;
      WriteCoast(folder, noData);
      CTerrainSources sources(folder.Dir(), reading);
      for (const CCase& c : cases)
      {
        SCOPED_TRACE(std::to_string(c.Latitude) + " " + std::to_string(c.Longitude));
        const CTerrainHeight got = sources.GetHeight(c.Latitude, c.Longitude);
        EXPECT_EQ(got.Kind, c.Kind);
        EXPECT_EQ(got.Source, c.FromTile ? "GTOPO30 W020N40" : "");
        if (c.Kind == EHeightKind::Land)
        {
          EXPECT_EQ(got.Metres, c.Metres);
          EXPECT_EQ(got.Height, c.Metres);
        }
        // The bare value stays what the GTOPO30 readers give.
        EXPECT_EQ(got.Height, c.Kind == EHeightKind::Sea    ? noData
                              : c.Kind == EHeightKind::None ? NoHeight
                                                            : c.Metres);
      }
    }
}

// A fine tile's post of the same number as the GTOPO30 tile's NODATA is
// land at that height (a mine, a depression): only a tile's own void value
// means sea, and only for that tile.
TEST(HeightKind, AFineTilesHeightIsLandWhateverTheNumber)
{
  CTileFolder folder;
  WriteCoast(folder, -500);
  // 3 x 3 whole-metre posts 0.1 degree apart around 1.4 N 0.4 E, no void value.
  FineTiles::CGeoTiff tiff;
  tiff.Cols = tiff.Rows = 3;
  tiff.Type = GDT_Int16;
  const double gt[6] = {0.35, 0.1, 0.0, 1.55, 0.0, -0.1};
  std::copy(gt, gt + 6, tiff.GeoTransform);
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("pit.tif"), tiff, [](int, int) { return -500.0; }));
  for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    ASSERT_EQ(sources.FineTiles().size(), 1u);
    const CTerrainHeight pit = sources.GetHeight(1.45, 0.45);
    EXPECT_EQ(pit.Kind, EHeightKind::Land);
    EXPECT_EQ(pit.Metres, -500);
    EXPECT_EQ(pit.Source, "pit.tif");
    const CTerrainHeight sea = sources.GetHeight(1.2, 0.8);
    EXPECT_EQ(sea.Kind, EHeightKind::Sea);
    EXPECT_EQ(sea.Source, "GTOPO30 W020N40");
  }
}
