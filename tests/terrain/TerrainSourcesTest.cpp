// Heights from SRTM and GeoTIFF tiles, finest first, with their fall-backs.
// The sample tiles in data/ are checked against the table that
// tools/make_srtm_tiles.py computed from the same files with GDAL and numpy;
// synthetic tiles carry planes, whose bilinear heights are known exactly.
#include "terrain/FineTile.h"
#include "terrain/TerrainSources.h"

#include "FineTileFixture.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string DataDir = VORLANE_DATA_DIR;
const std::string TablePath = VORLANE_FINE_TABLE;
constexpr int NoValue = 1 << 20; // the table's "-": the tile lacks the point
constexpr int Void = NoValue + 1;

struct CRow
{
  std::string Case;
  double Latitude;
  double Longitude;
  int Srtm;  // N36W085.hgt.zip
  int Pair;  // jacksboro_west.tif + jacksboro_east.tif
};

int Cell(const std::string& text)
{
  if (text == "-")
    return NoValue;
  if (text == "void")
    return Void;
  return std::stoi(text);
}

std::vector<CRow> ReadTable()
{
  std::vector<CRow> rows;
  std::ifstream in(TablePath);
  std::string line;
  while (std::getline(in, line))
  {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    CRow row;
    std::string srtm, pair;
    fields >> row.Case >> row.Latitude >> row.Longitude >> srtm >> pair;
    row.Srtm = Cell(srtm);
    row.Pair = Cell(pair);
    rows.push_back(row);
  }
  return rows;
}

void Copy(const std::string& name, const CTileFolder& to)
{
  std::filesystem::copy_file(DataDir + "/" + name, to.Path(name));
}

// A GTOPO30 tile over the sample's area (W100N40 covers 10 S-40 N, 100-60 W)
// with heights unlike the sample's, so a fall-back shows.
void WriteGtopoOverSample(const CTileFolder& folder)
{
  constexpr double Spacing = 1.0 / 120.0;
  std::vector<std::vector<int>> rows(120, std::vector<int>(120));
  for (int r = 0; r < 120; ++r)
    for (int c = 0; c < 120; ++c)
      rows[r][c] = 2000 + 3 * r + c;
  folder.WriteTile("W100N40", 37.0 - Spacing / 2, -85.0 + Spacing / 2, Spacing, rows);
}

void ExpectTable(CTerrainSources& sources, bool srtmColumn, const std::string& label)
{
  const std::vector<CRow> table = ReadTable();
  ASSERT_GE(table.size(), 50u);
  for (const CRow& row : table)
  {
    const int expected = srtmColumn ? row.Srtm : row.Pair;
    const CTerrainHeight got = sources.GetHeight(row.Latitude, row.Longitude);
    SCOPED_TRACE(label + " " + row.Case + " " + std::to_string(row.Latitude) + " " +
                 std::to_string(row.Longitude));
    if (expected == Void || expected == NoValue)
    {
      EXPECT_EQ(got.Height, NoHeight); // nothing else in the folder has it
      EXPECT_EQ(got.Source, "");
    }
    else
    {
      EXPECT_EQ(got.Height, expected);
      if (srtmColumn)
        EXPECT_EQ(got.Source, "N36W085.hgt.zip");
      else
        EXPECT_EQ(got.Source.rfind("jacksboro_", 0), 0u) << got.Source;
    }
  }
}

} // namespace

TEST(FineTiles, SampleHeightsMatchAnIndependentBilinearComputation)
{
  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTileFolder zipped;
    Copy("N36W085.hgt.zip", zipped);
    CTerrainSources fromZip(zipped.Dir(), reading);
    ASSERT_EQ(fromZip.FineTiles().size(), 1u);
    EXPECT_TRUE(fromZip.Skipped().empty());
    ExpectTable(fromZip, true, "zip");

    // The same tile unpacked, with a lower-case name.
    CTileFolder plain;
    ASSERT_TRUE(FineTiles::CopyVirtualFile("/vsizip/" + DataDir + "/N36W085.hgt.zip/N36W085.hgt",
                                           plain.Path("n36w085.hgt")));
    CTerrainSources fromHgt(plain.Dir(), reading);
    ASSERT_EQ(fromHgt.FineTiles().size(), 1u);
    const std::vector<CRow> table = ReadTable();
    for (const CRow& row : table)
      EXPECT_EQ(fromHgt.GetHeight(row.Latitude, row.Longitude).Height,
                fromZip.GetHeight(row.Latitude, row.Longitude).Height);

    // Two GeoTIFFs that split the sample between two columns of posts: points
    // between those columns take posts from both.
    CTileFolder pair;
    Copy("jacksboro_west.tif", pair);
    Copy("jacksboro_east.tif", pair);
    CTerrainSources fromPair(pair.Dir(), reading);
    ASSERT_EQ(fromPair.FineTiles().size(), 2u);
    ExpectTable(fromPair, false, "pair");
  }
}

TEST(FineTiles, VoidsAndUncoveredPointsFallBackToGtopo30)
{
  CTileFolder folder;
  Copy("N36W085.hgt.zip", folder);
  WriteGtopoOverSample(folder);
  CGTOPO30 gtopo(folder.Dir());
  CTerrainSources cached(folder.Dir(), ETerrainReading::Cached);
  CTerrainSources perRequest(folder.Dir(), ETerrainReading::PerRequest);

  int voids = 0;
  for (const CRow& row : ReadTable())
    for (CTerrainSources* sources : {&cached, &perRequest})
    {
      const CTerrainHeight got = sources->GetHeight(row.Latitude, row.Longitude);
      if (row.Srtm == Void)
      {
        ++voids;
        EXPECT_EQ(got.Height, gtopo.GetHeight(row.Latitude, row.Longitude, true));
        EXPECT_EQ(got.Source, "GTOPO30 W100N40");
      }
      else
      {
        EXPECT_EQ(got.Height, row.Srtm);
        EXPECT_EQ(got.Source, "N36W085.hgt.zip");
      }
    }
  EXPECT_GE(voids, 8);

  // Outside the sample the SRTM tile is all void; outside the tile, GTOPO30
  // alone; outside both, nothing.
  struct { double Latitude, Longitude; } gtopoOnly[] = {{36.2, -84.9}, {36.9, -84.05}, {36.5, -85.0}};
  for (const auto& p : gtopoOnly)
  {
    const CTerrainHeight got = cached.GetHeight(p.Latitude, p.Longitude);
    EXPECT_EQ(got.Height, gtopo.GetHeight(p.Latitude, p.Longitude, true));
    EXPECT_GE(got.Height, 2000);
    EXPECT_EQ(got.Source, "GTOPO30 W100N40");
  }
  const CTerrainHeight nothing = cached.GetHeight(10.0, 10.0);
  EXPECT_EQ(nothing.Height, NoHeight);
  EXPECT_EQ(nothing.Source, "");
}

// A plane, whose bilinear interpolation is exact, in whole metres on every
// post of 1 and 3 arc-seconds and of 0.01 degree.
double PlaneMetres(double lat, double lon)
{
  return 100.0 + 3600.0 * lat + 3600.0 * lon;
}
int Plane(double lat, double lon)
{
  return static_cast<int>(std::lround(PlaneMetres(lat, lon)));
}
int PlaneRounded(double lat, double lon)
{
  return static_cast<int>(std::floor(PlaneMetres(lat, lon) + 0.5));
}

TEST(FineTiles, SrtmNeighboursShareTheirEdgePosts)
{
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path("N00E000.hgt"), 1201, 0, 0, Plane);
  FineTiles::WriteHgt(folder.Path("N00E001.hgt"), 1201, 0, 1, Plane);
  CTerrainSources sources(folder.Dir());
  ASSERT_EQ(sources.FineTiles().size(), 2u);

  const double post = 1.0 / 1200;
  struct
  {
    double Latitude, Longitude;
    const char* Source;
  } cases[] = {
    {0.5, 1.0, "N00E000.hgt"},              // on the shared column: the first tile by name
    {0.5 + post / 3, 1.0, "N00E000.hgt"},   // on it, between two posts
    {0.5, 1.0 - post / 2, "N00E000.hgt"},   // half a post west of it
    {0.5, 1.0 + post / 2, "N00E001.hgt"},   // half a post east of it
    {0.25, 2.0 - post / 4, "N00E001.hgt"},  // at the far east edge, leaning on the last posts
    {1.0, 0.5, "N00E000.hgt"},              // on the northern row
    {0.0, 0.0, "N00E000.hgt"},              // the south-west corner post
  };
  for (const auto& c : cases)
  {
    const CTerrainHeight got = sources.GetHeight(c.Latitude, c.Longitude);
    EXPECT_EQ(got.Height, PlaneRounded(c.Latitude, c.Longitude)) << c.Latitude << " " << c.Longitude;
    EXPECT_EQ(got.Source, c.Source) << c.Latitude << " " << c.Longitude;
  }
}

TEST(FineTiles, FinestFirstAndAVoidGivesWayToTheNextSource)
{
  CTileFolder folder;
  // 1 arc-second tile with void posts at 0.5 N 0.5 E and at 0.2 N 0.2 E.
  auto at = [](double lat, double lon, double a, double b) {
    return std::fabs(lat - a) < 1e-9 && std::fabs(lon - b) < 1e-9;
  };
  FineTiles::WriteHgt(folder.Path("N00E000.hgt"), 3601, 0, 0, [&](double lat, double lon) {
    return at(lat, lon, 0.5, 0.5) || at(lat, lon, 0.2, 0.2) ? FineTiles::SrtmVoid
                                                            : Plane(lat, lon);
  });
  // A coarser GeoTIFF over the same degree: 0.01 degree posts, 100 m higher
  // than the plane, void at 0.2 N 0.2 E; it reads as the source only where
  // the SRTM tile cannot serve.
  FineTiles::CGeoTiff coarse;
  coarse.Cols = coarse.Rows = 101;
  const double step = 0.01;
  const double gt[6] = {-step / 2, step, 0.0, 1.0 + step / 2, 0.0, -step};
  std::copy(gt, gt + 6, coarse.GeoTransform);
  coarse.HasNoData = true;
  coarse.NoData = -9999;
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("coarse.tif"), coarse, [&](int r, int c) {
    return r == 80 && c == 20 ? -9999.0 : 100.0 + Plane(1.0 - r * step, c * step);
  }));
  // GTOPO30 below both.
  std::vector<std::vector<int>> flat(4, std::vector<int>(4, 7));
  folder.WriteTile("W020N40", 1.5, -0.5, 1.0, flat);

  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    ASSERT_EQ(sources.FineTiles().size(), 2u);
    EXPECT_EQ(sources.FineTiles()[0].File, "N00E000.hgt");
    const double post = 1.0 / 3600;
    struct
    {
      double Latitude, Longitude;
      int Height;
      const char* Source;
    } cases[] = {
      {0.3, 0.7, PlaneRounded(0.3, 0.7), "N00E000.hgt"},
      {0.5, 0.5, 100 + Plane(0.5, 0.5), "coarse.tif"},                // on the void post
      {0.5 + post / 2, 0.5, 100 + PlaneRounded(0.5 + post / 2, 0.5), "coarse.tif"},
      {0.5 + post, 0.5, PlaneRounded(0.5 + post, 0.5), "N00E000.hgt"}, // next post: fine again
      {0.2, 0.2, 7, "GTOPO30 W020N40"},                                // void in both
      {0.2, 0.2 + post / 2, 7, "GTOPO30 W020N40"},                     // leans on both voids
      {0.2, 0.2 + post, PlaneRounded(0.2, 0.2 + post), "N00E000.hgt"},
    };
    for (const auto& c : cases)
    {
      const CTerrainHeight got = sources.GetHeight(c.Latitude, c.Longitude);
      SCOPED_TRACE(std::to_string(c.Latitude) + " " + std::to_string(c.Longitude));
      EXPECT_EQ(got.Height, c.Height);
      EXPECT_EQ(got.Source, c.Source);
    }
  }
}

// Whole-metre tiles are held in 16 bits with -32768 marking voids; a tile
// where -32768 is a real height (no no-data value says otherwise) must still
// give it, and each void rule must hold as when posts are read one by one.
TEST(FineTiles, SixteenBitTilesKeepTheirVoidsAndTheirLowestHeight)
{
  CTileFolder folder;
  // GTOPO30 under all of them: 7 m where a fine tile gives way.
  std::vector<std::vector<int>> flat(4, std::vector<int>(4, 7));
  folder.WriteTile("W020N40", 1.5, -0.5, 1.0, flat);
  // Four 3 x 3 Int16 tiles of 0.1 degree posts, one per whole degree, row 0
  // at 1 N: lowest at post (1, 1), -500 at post (0, 0) and 50 m elsewhere.
  auto write = [&](const std::string& name, int west, bool hasNoData, double noData,
                   double lowest = -32768.0) {
    FineTiles::CGeoTiff tiff;
    tiff.Cols = tiff.Rows = 3;
    tiff.Type = GDT_Int16;
    tiff.HasNoData = hasNoData;
    tiff.NoData = noData;
    const double gt[6] = {west - 0.05, 0.1, 0.0, 1.05, 0.0, -0.1};
    std::copy(gt, gt + 6, tiff.GeoTransform);
    return FineTiles::WriteGeoTiff(folder.Path(name), tiff, [&](int r, int c) {
      return r == 1 && c == 1 ? lowest : r == 0 && c == 0 ? -500.0 : 50.0;
    });
  };
  ASSERT_TRUE(write("none.tif", 0, false, 0.0));     // -32768 is a height here
  ASSERT_TRUE(write("low.tif", 1, true, -32768.0)); // the no-data value
  ASSERT_TRUE(write("minus.tif", 2, true, -500.0)); // -32768 a height, -500 void
  ASSERT_TRUE(write("plain.tif", 3, true, -500.0, -100.0)); // no -32768 at all

  struct
  {
    double Latitude, Longitude;
    int Height;
    const char* Source;
  } cases[] = {
    {0.9, 0.1, -32768, "none.tif"},
    {1.0, 0.0, -500, "none.tif"},
    {0.9, 0.15, (50 - 32768) / 2, "none.tif"}, // halfway to the next post
    {0.9, 1.1, 7, "GTOPO30 W020N40"},
    {1.0, 1.0, -500, "low.tif"},
    {0.9, 1.2, 50, "low.tif"},
    {0.9, 2.1, -32768, "minus.tif"},
    {1.0, 2.0, 7, "GTOPO30 W020N40"},
    {0.9, 2.2, 50, "minus.tif"},
    {0.9, 3.1, -100, "plain.tif"},
    {1.0, 3.0, 7, "GTOPO30 W020N40"},
    {0.9, 3.2, 50, "plain.tif"},
  };
  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    ASSERT_EQ(sources.FineTiles().size(), 4u);
    for (const auto& c : cases)
    {
      const CTerrainHeight got = sources.GetHeight(c.Latitude, c.Longitude);
      SCOPED_TRACE(std::to_string(c.Latitude) + " " + std::to_string(c.Longitude) +
                   (reading == ETerrainReading::Cached ? " cached" : " per request"));
      EXPECT_EQ(got.Height, c.Height);
      EXPECT_EQ(got.Source, c.Source);
    }
  }
}

TEST(FineTiles, WithoutFineTilesEveryHeightIsCGTOPO30s)
{
  CTileFolder folder;
  Copy("W140N90.HDR", folder);
  Copy("W140N90.DEM", folder);
  // The OSTN15 grid, a GeoTIFF kept beside the tiles, is no tile at all.
  Copy("uk_os_OSTN15_NTv2_OSGBtoETRS.tif", folder);
  CGTOPO30 gtopo(folder.Dir());
  CTerrainSources cached(folder.Dir(), ETerrainReading::Cached);
  CTerrainSources perRequest(folder.Dir(), ETerrainReading::PerRequest);
  EXPECT_TRUE(cached.FineTiles().empty());
  EXPECT_TRUE(cached.Skipped().empty());
  EXPECT_TRUE(perRequest.Skipped().empty());
  int sea = 0;
  int land = 0;
  for (double lat = 47.95; lat < 50.05; lat += 0.0173)
    for (double lon = -126.05; lon < -121.95; lon += 0.0173)
    {
      const int expected = gtopo.GetHeight(lat, lon, true);
      for (CTerrainSources* sources : {&cached, &perRequest})
      {
        const CTerrainHeight got = sources->GetHeight(lat, lon);
        ASSERT_EQ(got.Height, expected) << lat << " " << lon;
        EXPECT_EQ(got.Source, expected == NoHeight ? "" : "GTOPO30 W140N90");
      }
      sea += expected == -9999;
      land += expected > -9999;
    }
  EXPECT_GT(sea, 1000);
  EXPECT_GT(land, 1000);
}

// The window's reader per request with a memo: an unchanged tile is not
// checked again, but a tile rewritten, removed, added or unreadable is seen by
// the very next reader, as without the memo.
TEST(FineTileMemo, ChangesOfTheFolderAreSeenByTheNextReader)
{
  CTileFolder folder;
  CTileFolder other;
  const auto memo = std::make_shared<CFineTileMemo>();
  auto height = [&](const CTileFolder& dir, double lat, double lon) {
    CTerrainSources sources(dir.Dir(), ETerrainReading::PerRequest, nullptr, memo);
    return std::make_pair(sources.GetHeight(lat, lon), sources.Skipped().size());
  };
  // A plane that fits int16 here: whole metres on every post, exact at quarter degrees.
  auto slope = [](double lat, double lon) {
    return static_cast<int>(std::lround(100.0 + 3600.0 * (lat - 10.0) + 3600.0 * (lon - 10.0)));
  };
  auto raised = [&](double lat, double lon) { return slope(lat, lon) + 100; };

  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, slope);
  EXPECT_EQ(height(folder, 10.25, 10.75).first.Height, slope(10.25, 10.75));
  EXPECT_EQ(height(folder, 10.5, 10.5).first.Height, slope(10.5, 10.5)); // reused reader
  // Rewritten in place: same name, same size, new heights.
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, raised);
  EXPECT_EQ(height(folder, 10.25, 10.75).first.Height, raised(10.25, 10.75));
  // An unreadable file is passed over on every reader, the memo's too.
  folder.Write("N11E010.hgt", "not elevation data");
  for (int request = 0; request < 2; ++request)
  {
    const auto [got, skipped] = height(folder, 11.5, 10.5);
    EXPECT_EQ(got.Height, NoHeight);
    EXPECT_EQ(skipped, 1u);
  }
  // Replaced by a good tile, then removed.
  folder.Remove("N11E010.hgt");
  FineTiles::WriteHgt(folder.Path("N11E010.hgt"), 1201, 11, 10, slope);
  const auto [good, none] = height(folder, 11.5, 10.5);
  EXPECT_EQ(good.Height, slope(11.5, 10.5));
  EXPECT_EQ(good.Source, "N11E010.hgt");
  EXPECT_EQ(none, 0u);
  folder.Remove("N10E010.hgt");
  EXPECT_EQ(height(folder, 10.25, 10.75).first.Source, "");
  // Another folder with a tile of the same name: its own heights.
  FineTiles::WriteHgt(other.Path("N11E010.hgt"), 1201, 11, 10, raised);
  EXPECT_EQ(height(other, 11.5, 10.5).first.Height, raised(11.5, 10.5));
  EXPECT_EQ(height(folder, 11.5, 10.5).first.Height, slope(11.5, 10.5));
}

TEST(FineTileNames, WhatTheFolderListingTakesForATile)
{
  const struct
  {
    const char* Name;
    bool Srtm;
    bool GeoTiff;
  } cases[] = {
      {"N51W001.hgt", true, false},
      {"s33e151.HGT", true, false},        // either case
      {"N36W085.hgt.zip", true, false},    // read in place through GDAL
      {"N36W085.HGT.ZIP", true, false},
      {"N5W001.hgt", false, false},        // two latitude digits
      {"N51W01.hgt", false, false},        // three longitude digits
      {"X51W001.hgt", false, false},
      {"N51X001.hgt", false, false},
      {"N51W001.hgt.txt", false, false},
      {"N51W001.hgt.zip.zip", false, false},
      {"aN51W001.hgt", false, false},
      {"Copernicus_DSM_COG_10_N51_00_W001_00_DEM.tif", false, true},
      {"dem.TIFF", false, true},
      {"dem.tiff.bak", false, false},
      {".tif", false, false},              // no name before the extension
      {"a.tif", false, true},
      {"line\nbreak.tif", false, false},
      {"uk_os_OSTN15_NTv2_OSGBtoETRS.tif", false, false}, // the datum grid, no tile
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(IsSrtmTileName(c.Name), c.Srtm) << c.Name;
    EXPECT_EQ(IsGeoTiffTileName(c.Name), c.GeoTiff) << c.Name;
  }
}

// A zipped tile damaged inside its compressed posts: no height may come from
// the posts it garbles, and the tile is passed over, named once, with its
// reason, in both readings.
TEST(FineTiles, AZippedTileDamagedInsideIsSkippedNotRead)
{
  const std::uintmax_t size = std::filesystem::file_size(DataDir + "/N36W085.hgt.zip");
  for (const double at : {0.25, 0.5, 0.75})
    for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
    {
      SCOPED_TRACE(std::to_string(at) + (reading == ETerrainReading::Cached ? " cached" : " per request"));
      CTileFolder folder;
      Copy("N36W085.hgt.zip", folder);
      WriteGtopoOverSample(folder);
      {
        std::fstream zip(folder.Path("N36W085.hgt.zip"), std::ios::in | std::ios::out | std::ios::binary);
        zip.seekp(static_cast<std::streamoff>(static_cast<double>(size) * at));
        zip.write("\x5a\xa5\x3c\xc3\x0f\xf0\x96\x69\x5a\xa5\x3c\xc3\x0f\xf0\x96\x69", 16);
      }
      CTerrainSources sources(folder.Dir(), reading);
      for (const CRow& row : ReadTable())
      {
        const CTerrainHeight got = sources.GetHeight(row.Latitude, row.Longitude);
        if (got.Source == "N36W085.hgt.zip")
        {
          EXPECT_EQ(got.Height, row.Srtm) << row.Case;
        }
      }
      int named = 0;
      for (const CSkippedTile& skipped : sources.Skipped())
        if (skipped.File == "N36W085.hgt.zip")
        {
          ++named;
          EXPECT_FALSE(skipped.Reason.empty());
        }
      EXPECT_EQ(named, 1);
    }
}
