// Folders of many SRTM tiles: a position opens only the tiles named for its
// cell and the cells about it, yet every height, source and file passed over
// is what checking every tile first would give; posts read a few rows at a
// time are the whole tile's; the window's reader sees a tile changed on
// disk between two requests though it keeps the folder's tiles.
#include "terrain/FineTile.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileFile.h"

#include "FineTileFixture.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace
{
double PlaneMetres(double lat, double lon) { return 1200.0 * (lat + lon); }
int Plane(double lat, double lon) { return static_cast<int>(std::lround(PlaneMetres(lat, lon))); }
int Hills(double lat, double lon)
{
  return static_cast<int>(900.0 + 500.0 * std::sin(lat * 40.0) * std::cos(lon * 30.0));
}

std::string SrtmName(int lat, int lon)
{
  const std::string a = std::to_string(std::abs(lat));
  const std::string o = std::to_string(std::abs(lon));
  return (lat >= 0 ? "N" : "S") + std::string(2 - a.size(), '0') + a + (lon >= 0 ? "E" : "W") +
         std::string(3 - o.size(), '0') + o + ".hgt";
}

void WriteSparseTile(const CTileFolder& folder, const std::string& name)
{
  folder.Write(name, "");
  std::filesystem::resize_file(folder.Path(name), 1201u * 1201u * 2u);
}

std::map<std::string, std::string> ByName(const std::vector<CSkippedTile>& skipped)
{
  std::map<std::string, std::string> byName;
  for (const CSkippedTile& tile : skipped)
    byName.emplace(tile.File, tile.Reason);
  return byName;
}

void ExpectSameHeight(const CTerrainHeight& got, const CTerrainHeight& want, const std::string& where)
{
  EXPECT_EQ(got.Kind, want.Kind) << where;
  EXPECT_EQ(got.Height, want.Height) << where;
  EXPECT_EQ(got.Source, want.Source) << where;
  if (got.Kind == EHeightKind::Land && want.Kind == EHeightKind::Land)
  {
    EXPECT_EQ(got.Interpolated, want.Interpolated) << where;
  }
}

// Waits until a change to the folder must show in its times, so that the
// window's reader takes the folder over from the last request.
void LetFolderSettle()
{
  std::this_thread::sleep_for(std::chrono::seconds(FolderSettleSeconds + 1));
}
} // namespace

TEST(ManyTiles, APositionChecksOnlyTheTilesAboutItsCell)
{
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  FineTiles::WriteHgt(folder.Path("N10E011.hgt"), 1201, 10, 11, Plane);
  folder.Write("N11E011.hgt", "not elevation data"); // beside the first cell
  folder.Write("N50E050.hgt", "not elevation data"); // far away
  for (int lat = 20; lat < 25; ++lat)
    for (int lon = 20; lon < 60; ++lon)
      WriteSparseTile(folder, SrtmName(lat, lon));

  CTerrainSources lazy(folder.Dir());
  EXPECT_EQ(lazy.GetHeight(10.5, 10.5).Height, Plane(10.5, 10.5));
  EXPECT_EQ(ByName(lazy.SkippedSoFar()),
            (std::map<std::string, std::string>{{"N11E011.hgt", "GDAL cannot read it"}}));

  // Asked for everything, every tile is checked, as when the folder is read.
  CTerrainSources eager(folder.Dir());
  ASSERT_EQ(eager.FineTiles().size(), 202u);
  const std::map<std::string, std::string> all = {{"N11E011.hgt", "GDAL cannot read it"},
                                                  {"N50E050.hgt", "GDAL cannot read it"}};
  EXPECT_EQ(ByName(eager.Skipped()), all);

  // Positions in checked cells, beside them, on tile edges and between two
  // tiles give what the sources that checked every tile give.
  const std::pair<double, double> points[] = {
    {10.5, 10.5}, {10.25, 11.75}, {10.0, 11.0}, {11.0, 10.5}, {10.9999, 10.99999},
    {22.5, 33.5}, {20.0, 20.0}, {24.999, 59.9999}, {50.5, 50.5}, {11.5, 11.5}, {-5.0, 3.0}};
  for (const auto& [lat, lon] : points)
    ExpectSameHeight(lazy.GetHeight(lat, lon), eager.GetHeight(lat, lon),
                     std::to_string(lat) + " " + std::to_string(lon));
  EXPECT_EQ(lazy.Skipped().size(), all.size());
  EXPECT_EQ(ByName(lazy.Skipped()), all);
  EXPECT_EQ(lazy.FineTiles().size(), 202u);
}

TEST(ManyTiles, ATileFinerThanItsNameSaysOutranksTheOtherOfItsCell)
{
  // Both names give the cell N10E010; the file, not the name, says which is
  // finer, however the cell is reached first.
  const struct
  {
    const char* Fine;
    const char* Coarse;
  } cases[] = {{"n10e010.hgt", "N10E010.hgt"}, {"N10E010.hgt", "n10e010.hgt"}};
  for (const auto& c : cases)
  {
    CTileFolder folder;
    FineTiles::WriteHgt(folder.Path(c.Fine), 3601, 10, 10, Plane);
    FineTiles::WriteHgt(folder.Path(c.Coarse), 1201, 10, 10, [](double, double) { return 7; });
    for (const std::pair<double, double>& first : {std::pair{10.5, 10.5}, std::pair{11.5, 10.5}})
    {
      CTerrainSources sources(folder.Dir());
      sources.GetHeight(first.first, first.second);
      const CTerrainHeight height = sources.GetHeight(10.3, 10.6);
      EXPECT_EQ(height.Source, c.Fine);
      EXPECT_EQ(height.Height, Plane(10.3, 10.6));
      EXPECT_EQ(sources.FineTiles().front().File, c.Fine);
    }
  }
}

TEST(ManyTiles, PostsReadAFewRowsAtATimeAreTheWholeTiles)
{
  CTileFolder folder;
  // Hills with voids in bands, so that some positions lean on a void.
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, [](double lat, double lon) {
    return std::fmod(lat * 37.0 + lon * 11.0, 1.0) < 0.05 ? FineTiles::SrtmVoid : Hills(lat, lon);
  });
  FineTiles::WriteHgt(folder.Path("N10E011.hgt"), 1201, 10, 11, Hills);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> lat(10.0, 11.0);
  std::uniform_real_distribution<double> lon(10.0, 12.0);
  // Each sources reads differently: rows, then whole tiles once many rows
  // were read (the default cache), rows only (a cache of one byte), and
  // GDAL's single posts (the window's).
  CTerrainSources rows(folder.Dir());
  CTerrainSources rowsOnly(folder.Dir(), ETerrainReading::Cached, std::make_shared<CTileCache>(1));
  CTerrainSources gdal(folder.Dir(), ETerrainReading::PerRequest);
  int voids = 0;
  for (int i = 0; i < 20000; ++i)
  {
    const double a = lat(random);
    const double o = lon(random);
    const CTerrainHeight want = gdal.GetHeight(a, o);
    voids += want.Kind == EHeightKind::None;
    ExpectSameHeight(rows.GetHeight(a, o), want, std::to_string(a) + " " + std::to_string(o));
    ExpectSameHeight(rowsOnly.GetHeight(a, o), want, std::to_string(a) + " " + std::to_string(o));
    if (HasFailure())
      break;
  }
  EXPECT_GT(voids, 100);
  EXPECT_TRUE(rows.SkippedSoFar().empty());
}

TEST(ManyTiles, TilesBeyondTheFilesHeldOpenReadTheSamePosts)
{
  // Forty tiles (one file, hard-linked under each cell's name) and a soft
  // limit that lets a reader hold 32 open: files are closed and opened again
  // as random points go round the tiles, and row pairs are dropped from
  // their slots, yet every height is what GDAL's readers give.
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path(SrtmName(10, 10)), 1201, 10, 10, [](double lat, double lon) {
    return std::fmod(lat * 37.0 + lon * 11.0, 1.0) < 0.05 ? FineTiles::SrtmVoid : Hills(lat, lon);
  });
  for (int i = 1; i < 40; ++i)
    std::filesystem::create_hard_link(folder.Path(SrtmName(10, 10)), folder.Path(SrtmName(10 + i / 8, 10 + i % 8)));
  std::mt19937 random(5);
  std::uniform_real_distribution<double> lat(10.0, 15.0);
  std::uniform_real_distribution<double> lon(10.0, 18.0);
  std::vector<std::pair<double, double>> points(6000);
  for (auto& [a, o] : points)
    a = lat(random), o = lon(random);
  std::vector<CTerrainHeight> want;
  {
    CTerrainSources gdal(folder.Dir(), ETerrainReading::PerRequest);
    for (const auto& [a, o] : points)
      want.push_back(gdal.GetHeight(a, o));
  }
  struct rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit lowered = before;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  EXPECT_EQ(HeldOpenFileCount(), 32u);
  {
    CTerrainSources rowsOnly(folder.Dir(), ETerrainReading::Cached, std::make_shared<CTileCache>(1));
    for (std::size_t i = 0; i < points.size() && !HasFailure(); ++i)
      ExpectSameHeight(rowsOnly.GetHeight(points[i].first, points[i].second), want[i],
                       std::to_string(points[i].first) + " " + std::to_string(points[i].second));
    EXPECT_TRUE(rowsOnly.SkippedSoFar().empty());
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

TEST(ManyTiles, TheWindowSeesATileChangedOnDiskBetweenRequests)
{
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  for (int lon = 20; lon < 60; ++lon)
    WriteSparseTile(folder, SrtmName(20, lon));
  LetFolderSettle();
  auto memo = std::make_shared<CFineTileMemo>();
  const auto request = [&](double lat, double lon) {
    CTerrainSources sources(folder.Dir(), ETerrainReading::PerRequest, nullptr, memo,
                            EFolderStamp::NotTaken);
    return sources.GetHeight(lat, lon);
  };
  EXPECT_EQ(request(10.5, 10.5).Height, Plane(10.5, 10.5));
  EXPECT_EQ(request(10.5, 10.5).Height, Plane(10.5, 10.5));

  // Rewritten in place: the folder's own times stay as they were.
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, [](double, double) { return 42; });
  EXPECT_EQ(request(10.5, 10.5).Height, 42);
  // Damaged in place: passed over, and said.
  folder.Write("N10E010.hgt", "not elevation data");
  {
    CTerrainSources sources(folder.Dir(), ETerrainReading::PerRequest, nullptr, memo,
                            EFolderStamp::NotTaken);
    EXPECT_EQ(sources.GetHeight(10.5, 10.5).Kind, EHeightKind::None);
    EXPECT_EQ(ByName(sources.SkippedSoFar()),
              (std::map<std::string, std::string>{{"N10E010.hgt", "GDAL cannot read it"}}));
  }
  // Replaced, and a tile added: the folder changed.
  folder.Remove("N10E010.hgt");
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  FineTiles::WriteHgt(folder.Path("N11E010.hgt"), 1201, 11, 10, Plane);
  EXPECT_EQ(request(10.5, 10.5).Height, Plane(10.5, 10.5));
  EXPECT_EQ(request(11.5, 10.5).Height, Plane(11.5, 10.5));
  EXPECT_EQ(request(11.5, 10.5).Source, "N11E010.hgt");
  // Removed after the folder settled again.
  LetFolderSettle();
  EXPECT_EQ(request(11.5, 10.5).Height, Plane(11.5, 10.5));
  folder.Remove("N11E010.hgt");
  EXPECT_EQ(request(11.5, 10.5).Kind, EHeightKind::None);
  EXPECT_EQ(request(20.5, 30.5).Source, SrtmName(20, 30));
}

TEST(ManyTiles, RowsReadInBatchesAreTheRowsEachPositionWouldRead)
{
  // Twelve tiles of different heights (a row from the wrong tile or row
  // shows), random points handed over in blocks of uneven size, some larger
  // than a batch holds: each block is prefetched, read in one batch and then
  // asked, and must give what a reader asked point by point gives. With the
  // open-file limit lowered a batch holds fewer rows than a block wants, and
  // the files are closed and opened again as the blocks go round the tiles.
  CTileFolder folder;
  for (int i = 0; i < 12; ++i)
    FineTiles::WriteHgt(folder.Path(SrtmName(20 + i / 4, 30 + i % 4)), 1201, 20 + i / 4, 30 + i % 4,
                        [i](double lat, double lon) {
                          return std::fmod(lat * 29.0 + lon * 13.0, 1.0) < 0.03 ? FineTiles::SrtmVoid
                                                                              : Hills(lat, lon) + 37 * i;
                        });
  std::mt19937 random(8);
  std::uniform_real_distribution<double> lat(20.0, 23.0);
  std::uniform_real_distribution<double> lon(30.0, 34.0);
  std::uniform_int_distribution<int> blockSize(1, 90);
  std::vector<std::pair<double, double>> points(5000);
  for (auto& [a, o] : points)
    a = lat(random), o = lon(random);
  // Runs of one position and of near ones, which share rows within a block.
  for (std::size_t i = 100; i < 160; ++i)
    points[i] = {21.5 + 1e-5 * static_cast<double>(i % 7), 31.5};

  std::vector<CTerrainHeight> want;
  {
    CTerrainSources plain(folder.Dir(), ETerrainReading::Cached, std::make_shared<CTileCache>(1));
    for (const auto& [a, o] : points)
      want.push_back(plain.GetHeight(a, o));
  }
  struct rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  for (const rlim_t limit : {before.rlim_cur, rlim_t{40}})
  {
    struct rlimit lowered = before;
    lowered.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    CTerrainSources batched(folder.Dir(), ETerrainReading::Cached, std::make_shared<CTileCache>(1));
    for (std::size_t first = 0; first < points.size() && !HasFailure();)
    {
      const std::size_t end = std::min(points.size(), first + static_cast<std::size_t>(blockSize(random)));
      for (std::size_t i = first; i < end; ++i)
        batched.Prefetch(points[i].first, points[i].second);
      batched.ReadAhead();
      for (std::size_t i = first; i < end; ++i)
        ExpectSameHeight(batched.GetHeight(points[i].first, points[i].second), want[i],
                         "limit " + std::to_string(limit) + " at " + std::to_string(points[i].first) +
                             " " + std::to_string(points[i].second));
      first = end;
    }
    EXPECT_TRUE(batched.SkippedSoFar().empty());
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

TEST(ManyTiles, ATileCutShortAfterItWasCheckedFailsAlikeBatchedOrNot)
{
  // Rows asked for from a file that no longer holds them are not read in the
  // batch; the position then reads them itself and fails as it would have.
  CTileFolder folder;
  for (int i = 0; i < 2; ++i)
    FineTiles::WriteHgt(folder.Path(SrtmName(40, 10 + i)), 1201, 40, 10 + i,
                        [](double a, double o) { return Hills(a, o); });
  const std::vector<std::pair<double, double>> points = {
      {40.5, 10.5}, {40.2, 11.7}, {40.9, 10.1}, {40.4, 11.3}};
  auto heights = [&](bool batch) {
    CTerrainSources sources(folder.Dir(), ETerrainReading::Cached, std::make_shared<CTileCache>(1));
    sources.GetHeight(40.5, 11.5); // checks both tiles
    std::filesystem::resize_file(folder.Path(SrtmName(40, 11)), 1000);
    std::vector<CTerrainHeight> got;
    if (batch)
    {
      for (const auto& [a, o] : points)
        sources.Prefetch(a, o);
      sources.ReadAhead();
    }
    for (const auto& [a, o] : points)
      got.push_back(sources.GetHeight(a, o));
    got.push_back({});
    got.back().Source = ByName(sources.SkippedSoFar())[SrtmName(40, 11)];
    // Put the tile back for the next reader.
    FineTiles::WriteHgt(folder.Path(SrtmName(40, 11)), 1201, 40, 11,
                        [](double a, double o) { return Hills(a, o); });
    return got;
  };
  const std::vector<CTerrainHeight> plain = heights(false);
  const std::vector<CTerrainHeight> batched = heights(true);
  ASSERT_EQ(plain.size(), batched.size());
  EXPECT_EQ(plain[0].Kind, EHeightKind::Land);
  EXPECT_FALSE(plain.back().Source.empty()) << "the cut tile is named among the files passed over";
  for (std::size_t i = 0; i < plain.size(); ++i)
    ExpectSameHeight(batched[i], plain[i], "point " + std::to_string(i));
}

TEST(ManyTiles, CopernicusNamesGiveTheirCellInEitherCase)
{
  const struct
  {
    const char* Name;
    bool Copernicus;
    bool HasCell;
    int Latitude;
    int Longitude;
  } cases[] = {
    {"Copernicus_DSM_COG_10_N51_00_W002_00_DEM.tif", true, true, 51, -2},
    {"copernicus_dsm_cog_30_s14_00_w172_00_dem.TIF", true, true, -14, -172},
    {"Copernicus_DSM_10_N00_00_E006_00_DEM.tif", true, true, 0, 6}, // as distributed, without COG_
    {"COPERNICUS_DSM_30_S90_00_E179_00_DEM.TIFF", true, true, -90, 179},
    {"N51W001.hgt", false, true, 51, -1},
    {"Copernicus_DSM_COG_10_N90_00_E000_00_DEM.tif", true, false, 0, 0}, // off the globe
    {"Copernicus_DSM_COG_10_N51_00_W180_00_DEM.tif", true, true, 51, -180},
    {"Copernicus_DSM_COG_10_N51_00_E180_00_DEM.tif", true, false, 0, 0},
    {"Copernicus_DSM_COG_20_N51_00_W002_00_DEM.tif", false, false, 0, 0},
    {"Copernicus_DSM_COG_10_N51_30_W002_00_DEM.tif", false, false, 0, 0}, // not a whole degree
    {"Copernicus_DSM_COG_10_N51_00_W02_00_DEM.tif", false, false, 0, 0},
    {"Copernicus_DSM_COG_10_N51_00_W002_00_DEM.tif.aux.xml", false, false, 0, 0},
    {"Copernicus_DSM_COG_10_N51_00_W002_00_DEM", false, false, 0, 0},
    {"Copernicus_DSM_COG_10_N51_00_W002_00.tif", false, false, 0, 0},
    {"xCopernicus_DSM_COG_10_N51_00_W002_00_DEM.tif", false, false, 0, 0},
    {"Copernicus_DSM_COG_10_X51_00_W002_00_DEM.tif", false, false, 0, 0},
  };
  for (const auto& c : cases)
  {
    int lat = 0;
    int lon = 0;
    EXPECT_EQ(IsCopernicusTileName(c.Name), c.Copernicus) << c.Name;
    ASSERT_EQ(TileNameCell(c.Name, lat, lon), c.HasCell) << c.Name;
    if (c.HasCell)
    {
      EXPECT_EQ(lat, c.Latitude) << c.Name;
      EXPECT_EQ(lon, c.Longitude) << c.Name;
    }
  }
}

// Copernicus tiles as distributed in cloud-optimised form: posts on whole
// degrees from the north-west corner, the south row and east column left to
// the neighbours. A position checks only the tiles named for its cell and
// those about it; a tile whose file lies elsewhere than its name says is
// used where it lies, once its name's cell is asked for (and then every tile
// is checked), as an SRTM tile is.
TEST(ManyTiles, CopernicusTilesWaitForAPositionNearTheirNamedCell)
{
  const auto name = [](int lat, int lon) {
    return "Copernicus_DSM_COG_30_N" + std::to_string(lat) + "_00_E0" + std::to_string(lon) + "_00_DEM.tif";
  };
  const auto write = [](const std::string& path, int north, int west) {
    constexpr int Posts = 20;
    constexpr double Step = 1.0 / Posts;
    FineTiles::CGeoTiff tiff;
    tiff.Rows = tiff.Cols = Posts;
    const double gt[6] = {west - Step / 2, Step, 0.0, north + Step / 2, 0.0, -Step};
    std::copy(gt, gt + 6, tiff.GeoTransform);
    return FineTiles::WriteGeoTiff(path, tiff, [&](int r, int c) { return PlaneMetres(north - r * Step, west + c * Step); });
  };
  CTileFolder folder;
  const std::string first = name(10, 10);
  std::string second = name(10, 11);
  std::transform(second.begin(), second.end(), second.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string damaged = name(50, 50);
  const std::string misnamed = name(12, 10);
  ASSERT_TRUE(write(folder.Path(first), 11, 10));
  ASSERT_TRUE(write(folder.Path(second), 11, 11));
  folder.Write(damaged, "not elevation data");
  ASSERT_TRUE(write(folder.Path(misnamed), 31, 30));

  for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources eager(folder.Dir(), reading);
    ASSERT_EQ(eager.FineTiles().size(), 3u);
    const std::map<std::string, std::string> all = {{damaged, "GDAL cannot read it"}};
    EXPECT_EQ(ByName(eager.Skipped()), all);

    CTerrainSources lazy(folder.Dir(), reading);
    EXPECT_TRUE(lazy.SkippedSoFar().empty());
    const CTerrainHeight onPost = lazy.GetHeight(10.5, 10.5);
    EXPECT_EQ(onPost.Source, first);
    EXPECT_NEAR(onPost.Interpolated, PlaneMetres(10.5, 10.5), 1e-6);
    // Between the first tile's last posts and the second's first ones.
    EXPECT_NEAR(lazy.GetHeight(10.5, 10.99).Interpolated, PlaneMetres(10.5, 10.99), 1e-6);
    EXPECT_TRUE(lazy.SkippedSoFar().empty());
    EXPECT_EQ(lazy.GetHeight(30.5, 30.5).Kind, EHeightKind::None); // not yet found
    EXPECT_EQ(lazy.GetHeight(12.5, 10.5).Kind, EHeightKind::None); // its name's cell
    EXPECT_EQ(ByName(lazy.SkippedSoFar()), all);
    const std::pair<double, double> points[] = {{30.5, 30.5}, {10.5, 10.5}, {10.0, 10.0}, {10.99, 11.99},
                                                {11.0, 10.5}, {10.5, 11.0}, {10.25, 11.5}, {50.5, 50.5}};
    for (const auto& [lat, lon] : points)
      ExpectSameHeight(lazy.GetHeight(lat, lon), eager.GetHeight(lat, lon),
                       std::to_string(lat) + " " + std::to_string(lon));
    EXPECT_EQ(lazy.GetHeight(30.5, 30.5).Source, misnamed);
  }
}
