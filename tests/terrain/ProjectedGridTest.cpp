// Elevation grids in a projected coordinate system: a UTM grid warped by GDAL
// from the sample SRTM tile, checked against GDAL's own bilinear sampling and
// ranked against that tile; a National Grid ASCII grid with its .prj; and the
// ways an ASCII grid or its .prj can be unusable, each said once.
#include "terrain/TerrainSources.h"

#include "FineTileFixture.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <sys/stat.h>

namespace
{
const std::string DataDir = VORLANE_DATA_DIR;
const std::string GdalWarp = VORLANE_GDALWARP;
const std::string GdalTranslate = VORLANE_GDAL_TRANSLATE;
const std::string SampleSrtm = "/vsizip/" + DataDir + "/N36W085.hgt.zip/N36W085.hgt";

bool Found(const std::string& program)
{
  return !program.empty() && program.find("NOTFOUND") == std::string::npos;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Number(double v)
{
  char text[64];
  const auto done = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 10);
  return std::string(text, done.ptr);
}

std::map<std::string, std::string> SkippedByName(const CTerrainSources& sources)
{
  std::map<std::string, std::string> skipped;
  for (const CSkippedTile& tile : sources.Skipped())
    skipped[tile.File] = tile.Reason;
  return skipped;
}

// GDAL's bilinear height at a position: gdalwarp samples the raster into one
// tiny geographic pixel centred there (exact transformation, no shortcut).
bool GdalBilinear(const CTileFolder& folder, const std::string& raster, double latitude,
                  double longitude, double& metres)
{
  constexpr double Half = 1e-7; // degrees: a centimetre, so the kernel is plain bilinear
  const std::string out = folder.Path("sample.tif");
  std::filesystem::remove(out);
  const std::string box = Number(longitude - Half) + " " + Number(latitude - Half) + " " +
                          Number(longitude + Half) + " " + Number(latitude + Half);
  if (!RunCommand("'" + GdalWarp + "' -q -et 0 -r bilinear -t_srs EPSG:4326 -ot Float64 -ts 1 1 -te " +
           box + " '" + raster + "' '" + out + "' 2>/dev/null"))
    return false;
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(out.c_str(), GA_ReadOnly);
  if (ds == nullptr)
    return false;
  const bool read = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 1, 1, &metres, 1, 1,
                                 GDT_Float64, 0, 0) == CE_None;
  GDALClose(ds);
  return read;
}

struct CPoint
{
  double Latitude;
  double Longitude;
};

// Inside the UTM grid below, on hills and in valleys of the sample tile
// (which holds heights only around 36.45-36.73 N, 84.41-84.09 W).
const CPoint WarpedPoints[] = {
  {36.58, -84.25},     {36.5712, -84.2733}, {36.5951, -84.2281},
  {36.5634, -84.2416}, {36.6012, -84.2655}, {36.5788, -84.2221},
};
} // namespace

// A grid made by gdalwarp from the geographic sample tile, as GeoTIFF and as
// ASCII grid with .prj: heights are GDAL's own bilinear on it, it outranks
// the coarser tile it came from, and its source names its spacing.
TEST(ProjectedGrids, WarpedGridGivesGdalBilinearAndOutranksItsSource)
{
  if (!Found(GdalWarp) || !Found(GdalTranslate))
    GTEST_SKIP() << "gdalwarp or gdal_translate not installed";
  CTileFolder work;
  // UTM 16 N, 30 m posts over some 6 km around 36.58 N 84.25 W.
  const std::string tif = work.Path("utm16.tif");
  ASSERT_TRUE(RunCommand("'" + GdalWarp + "' -q -t_srs EPSG:32616 -tr 30 30 -r bilinear -ot Float32 "
                  "-te 743000 4049000 749000 4055000 '" + SampleSrtm + "' '" + tif + "'"));
  // GDAL's bilinear on the warped grid, and on the tile it was warped from.
  std::vector<double> fromGdal;
  std::vector<double> fromSrtm;
  for (const CPoint& p : WarpedPoints)
  {
    double gdal = 0.0;
    double srtm = 0.0;
    ASSERT_TRUE(GdalBilinear(work, tif, p.Latitude, p.Longitude, gdal));
    ASSERT_TRUE(GdalBilinear(work, SampleSrtm, p.Latitude, p.Longitude, srtm));
    fromGdal.push_back(gdal);
    fromSrtm.push_back(srtm);
  }

  struct
  {
    std::string File;
    bool Ascii;
  } formats[] = {{"utm16.tif", false}, {"utm16.asc", true}};
  for (const auto& format : formats)
    for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
    {
      CTileFolder folder;
      std::filesystem::copy_file(DataDir + "/N36W085.hgt.zip", folder.Path("N36W085.hgt.zip"));
      if (format.Ascii)
        ASSERT_TRUE(RunCommand("'" + GdalTranslate + "' -q -of AAIGrid '" + tif + "' '" +
                        folder.Path(format.File) + "'"));
      else
        std::filesystem::copy_file(tif, folder.Path(format.File));

      CTerrainSources sources(folder.Dir(), reading);
      EXPECT_TRUE(sources.Skipped().empty()) << sources.Skipped().front().Reason;
      ASSERT_EQ(sources.FineTiles().size(), 2u);
      EXPECT_EQ(sources.FineTiles().front().File, format.File) << "finest first";
      for (std::size_t i = 0; i < std::size(WarpedPoints); ++i)
      {
        const CPoint& p = WarpedPoints[i];
        const CTerrainHeight h = sources.GetHeight(p.Latitude, p.Longitude);
        ASSERT_EQ(h.Kind, EHeightKind::Land) << p.Latitude << ' ' << p.Longitude;
        EXPECT_EQ(h.Source, format.File + " (30 m)");
        EXPECT_NEAR(h.Interpolated, fromGdal[i], 1e-3)
          << format.File << ' ' << p.Latitude << ' ' << p.Longitude;
        // Bilinear twice over (warping, then here) differs from once on the
        // source by what the surface bends within a 30 m cell: little.
        EXPECT_NEAR(h.Interpolated, fromSrtm[i], 1.0) << p.Latitude << ' ' << p.Longitude;
      }
      // Outside the warped grid the geographic tile serves again.
      EXPECT_EQ(sources.GetHeight(36.65, -84.15).Source, "N36W085.hgt.zip");
    }
}

namespace
{
// Heights rising 1 m every 100 m east and 2 m every 100 m north: exact under
// bilinear interpolation, so any misplaced position shows.
constexpr double PlaneEast0 = 400000.0; // metres, National Grid
constexpr double PlaneNorth0 = 120000.0;
constexpr double PlaneSpacing = 50.0;
constexpr int PlanePosts = 200;
double PlaneHeight(double east, double north)
{
  return 100.0 + 0.01 * (east - PlaneEast0) + 0.02 * (north - PlaneNorth0);
}

// Writes the plane as an ASCII grid with its .prj (GDAL writes the .prj).
bool WritePlaneGrid(const std::string& path)
{
  GDALAllRegister();
  GDALDatasetH mem =
    GDALCreate(GDALGetDriverByName("MEM"), "", PlanePosts, PlanePosts, 1, GDT_Float32, nullptr);
  double gt[6] = {PlaneEast0, PlaneSpacing, 0.0, PlaneNorth0 + PlanePosts * PlaneSpacing, 0.0,
                  -PlaneSpacing};
  GDALSetGeoTransform(mem, gt);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 27700);
  GDALSetSpatialRef(mem, srs);
  OSRDestroySpatialReference(srs);
  std::vector<float> posts(PlanePosts * PlanePosts);
  for (int r = 0; r < PlanePosts; ++r)
    for (int c = 0; c < PlanePosts; ++c)
      posts[static_cast<std::size_t>(r * PlanePosts + c)] = static_cast<float>(
        PlaneHeight(gt[0] + (c + 0.5) * PlaneSpacing, gt[3] - (r + 0.5) * PlaneSpacing));
  bool ok = GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, PlanePosts, PlanePosts,
                         posts.data(), PlanePosts, PlanePosts, GDT_Float32, 0, 0) == CE_None;
  const char* options[] = {"DECIMAL_PRECISION=3", nullptr};
  GDALDatasetH asc = GDALCreateCopy(GDALGetDriverByName("AAIGrid"), path.c_str(), mem,
                                    FALSE, const_cast<char**>(options), nullptr, nullptr);
  ok = ok && asc != nullptr;
  if (asc != nullptr)
    GDALClose(asc);
  GDALClose(mem);
  return ok;
}

// The National Grid position of a point, as GDAL's own transformation gives it.
bool ToNationalGrid(double latitude, double longitude, double& east, double& north)
{
  OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
  OGRSpatialReferenceH grid = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(wgs84, 4326);
  OSRImportFromEPSG(grid, 27700);
  OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(grid, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH to = OCTNewCoordinateTransformation(wgs84, grid);
  east = longitude;
  north = latitude;
  const bool ok = to != nullptr && OCTTransform(to, 1, &east, &north, nullptr) != 0;
  if (to != nullptr)
    OCTDestroyCoordinateTransformation(to);
  OSRDestroySpatialReference(wgs84);
  OSRDestroySpatialReference(grid);
  return ok;
}
} // namespace

TEST(ProjectedGrids, NationalGridAsciiGridIsAskedWhereTheNationalGridPutsThePoint)
{
  CTileFolder folder;
  ASSERT_TRUE(WritePlaneGrid(folder.Path("SU02.asc")));
  ASSERT_TRUE(std::filesystem::exists(folder.Path("SU02.prj")));
  // The same posts with no .prj: where they lie is unknown.
  std::filesystem::copy_file(folder.Path("SU02.asc"), folder.Path("nocrs.asc"));

  for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    ASSERT_EQ(sources.FineTiles().size(), 1u);
    const std::map<std::string, std::string> expected = {
      {"nocrs.asc", "no coordinate system (no .prj beside it)"}};
    EXPECT_EQ(SkippedByName(sources), expected);
    const CPoint points[] = {{51.0, -1.9}, {51.0312, -1.8765}, {50.9815, -1.9412}, {51.05, -1.99}};
    for (const CPoint& p : points)
    {
      double east = 0.0;
      double north = 0.0;
      ASSERT_TRUE(ToNationalGrid(p.Latitude, p.Longitude, east, north));
      const CTerrainHeight h = sources.GetHeight(p.Latitude, p.Longitude);
      ASSERT_EQ(h.Kind, EHeightKind::Land) << p.Latitude << ' ' << p.Longitude;
      EXPECT_NEAR(h.Interpolated, PlaneHeight(east, north), 0.002) << p.Latitude << ' ' << p.Longitude;
      EXPECT_EQ(h.Source, "SU02.asc (50 m)");
    }
    // Just outside the grid (west of easting 400000) nothing serves.
    EXPECT_EQ(sources.GetHeight(51.0, -2.01).Kind, EHeightKind::None);
  }
}

// Two National Grid tiles side by side: a position between the last posts of
// one and the first of the next takes posts from both.
TEST(ProjectedGrids, NeighbouringGridsShareTheGapBetweenTheirPosts)
{
  CTileFolder folder;
  ASSERT_TRUE(WritePlaneGrid(folder.Path("west.asc")));
  // The same grid 10 km east, its heights continuing the plane.
  GDALAllRegister();
  {
    CTileFolder other;
    ASSERT_TRUE(WritePlaneGrid(other.Path("east.asc")));
    GDALDatasetH ds = GDALOpen(other.Path("east.asc").c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    GDALDatasetH mem = GDALCreateCopy(GDALGetDriverByName("MEM"), "", ds, FALSE, nullptr, nullptr, nullptr);
    GDALClose(ds);
    double gt[6];
    GDALGetGeoTransform(mem, gt);
    const double shift = PlanePosts * PlaneSpacing;
    gt[0] += shift;
    GDALSetGeoTransform(mem, gt);
    std::vector<float> posts(PlanePosts * PlanePosts);
    GDALRasterBandH band = GDALGetRasterBand(mem, 1);
    ASSERT_EQ(GDALRasterIO(band, GF_Read, 0, 0, PlanePosts, PlanePosts, posts.data(), PlanePosts,
                           PlanePosts, GDT_Float32, 0, 0), CE_None);
    for (float& post : posts)
      post += static_cast<float>(0.01 * shift);
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, PlanePosts, PlanePosts, posts.data(), PlanePosts,
                           PlanePosts, GDT_Float32, 0, 0), CE_None);
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName("AAIGrid"), folder.Path("east.asc").c_str(),
                                      mem, FALSE, nullptr, nullptr, nullptr);
    ASSERT_NE(out, nullptr);
    GDALClose(out);
    GDALClose(mem);
  }
  CTerrainSources sources(folder.Dir());
  ASSERT_EQ(sources.FineTiles().size(), 2u);
  // Easting 409990: past west's last post (409975), before east's first (410025).
  OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
  OGRSpatialReferenceH grid = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(wgs84, 4326);
  OSRImportFromEPSG(grid, 27700);
  OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(grid, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH back = OCTNewCoordinateTransformation(grid, wgs84);
  ASSERT_NE(back, nullptr);
  double x = 409990.0;
  double y = 125010.0;
  ASSERT_TRUE(OCTTransform(back, 1, &x, &y, nullptr));
  OCTDestroyCoordinateTransformation(back);
  OSRDestroySpatialReference(wgs84);
  OSRDestroySpatialReference(grid);
  const CTerrainHeight h = sources.GetHeight(y, x);
  ASSERT_EQ(h.Kind, EHeightKind::Land);
  EXPECT_EQ(h.Source, "west.asc (50 m)");
  EXPECT_NEAR(h.Interpolated, PlaneHeight(409990.0, 125010.0), 0.05);
}

// Every way an ASCII grid or its .prj cannot be used, each said once with
// its reason, by both readings; a good grid beside them still serves.
TEST(ProjectedGrids, UnusableAsciiGridsAreEachSaidOnceWithTheReason)
{
  CTileFolder folder;
  ASSERT_TRUE(WritePlaneGrid(folder.Path("good.asc")));
  const std::string prj = folder.Path("good.prj");
  const auto withPrj = [&](const std::string& stem, const std::string& asc) {
    folder.Write(stem + ".asc", asc);
    std::filesystem::copy_file(prj, folder.Path(stem + ".prj"));
  };
  const std::string header = "ncols 4\nnrows 4\nxllcorner 400000\nyllcorner 120000\ncellsize 50\n";
  withPrj("garbage", "this is no grid at all\n");
  withPrj("cut", "ncols 100\nnrows 100\nxllcorner 400000\nyllcorner 120000\ncellsize 50\n1 2 3\n");
  withPrj("claims", "ncols 100000\nnrows 100000\nxllcorner 400000\nyllcorner 120000\ncellsize 1\n1\n");
  withPrj("huge", header);
  std::filesystem::resize_file(folder.Path("huge.asc"), (3ULL << 30) / 2);
  folder.Write("noprj.asc", header + "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n");
  folder.Write("badprj.asc", header + "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n");
  folder.Write("badprj.prj", "this is no coordinate system");
  folder.Write("bigprj.asc", header + "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n");
  folder.Write("bigprj.prj", std::string(100 << 10, ' '));
  folder.Write("fifoprj.asc", header + "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n");
  ASSERT_EQ(::mkfifo(folder.Path("fifoprj.prj").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(folder.Path("fifo.asc").c_str(), 0600), 0);
  // Elevation data in forms not read: said too, never passed in silence.
  folder.Write("SU02.dt2", "");
  folder.Write("lidar_points.XYZ", "");
  folder.Write("su02.hgt", "");
  // Not named like elevation data: not looked at.
  folder.Write("notes.prj", "");
  folder.Write("readme.txt", "");

  const std::map<std::string, std::string> expected = {
    {"garbage.asc", "GDAL cannot read it"},
    {"cut.asc", "damaged: too short for its 100 x 100 posts"},
    {"claims.asc", "unusable size (100000 x 100000)"},
    {"huge.asc", "too large for an ASCII grid (1536 MiB; at most 1024 MiB)"},
    {"noprj.asc", "no coordinate system (no .prj beside it)"},
    {"badprj.asc", "its badprj.prj is no coordinate system GDAL reads"},
    {"bigprj.asc", "its bigprj.prj is too large for a coordinate system"},
    {"fifoprj.asc", "its fifoprj.prj is not a regular file (a FIFO)"},
    {"fifo.asc", "not a regular file (a FIFO)"},
    {"SU02.dt2", "a format Vorlane does not read (convert it to a GeoTIFF or an ASCII grid)"},
    {"lidar_points.XYZ", "a format Vorlane does not read (convert it to a GeoTIFF or an ASCII grid)"},
    {"su02.hgt", "not named like an SRTM tile (N51W001.hgt)"},
  };
  for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    EXPECT_EQ(SkippedByName(sources), expected);
    EXPECT_EQ(sources.Skipped().size(), expected.size()) << "each once";
    ASSERT_EQ(sources.FineTiles().size(), 1u);
    EXPECT_EQ(sources.GetHeight(51.0, -1.9).Source, "good.asc (50 m)");
  }
}

// A grid whose damage shows only when its posts are read (rows short of
// values, padded to look long enough) gives no height there and is said
// once, when found.
TEST(ProjectedGrids, DamageFoundWhileReadingIsSaidOnce)
{
  CTileFolder folder;
  ASSERT_TRUE(WritePlaneGrid(folder.Path("good.asc")));
  std::filesystem::rename(folder.Path("good.asc"), folder.Path("short.asc"));
  std::filesystem::rename(folder.Path("good.prj"), folder.Path("short.prj"));
  // Keep the header and the first row, pad with blanks to full length.
  const auto size = std::filesystem::file_size(folder.Path("short.asc"));
  std::string text;
  {
    std::ifstream in(folder.Path("short.asc"));
    std::string line;
    for (int i = 0; i < 6 && std::getline(in, line); ++i)
      text += line + "\n";
  }
  text.resize(size, ' ');
  folder.Write("short.asc", text);

  for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    ASSERT_EQ(sources.FineTiles().size(), 1u);
    // Near the south edge: rows the file does not hold.
    EXPECT_EQ(sources.GetHeight(50.99, -1.9).Kind, EHeightKind::None);
    EXPECT_EQ(sources.GetHeight(50.995, -1.91).Kind, EHeightKind::None);
    ASSERT_EQ(sources.Skipped().size(), 1u);
    EXPECT_EQ(sources.Skipped()[0].File, "short.asc");
    EXPECT_EQ(sources.Skipped()[0].Reason, "GDAL cannot read its posts");
  }
}

// A changed .prj is a changed tile: the folder reads as changed, and the
// window's memo does not keep the old system.
TEST(ProjectedGrids, AChangedPrjIsSeen)
{
  CTileFolder folder;
  ASSERT_TRUE(WritePlaneGrid(folder.Path("SU02.asc")));
  auto memo = std::make_shared<CFineTileMemo>();
  {
    CTerrainSources sources(folder.Dir(), ETerrainReading::PerRequest, nullptr, memo);
    EXPECT_EQ(sources.GetHeight(51.0, -1.9).Kind, EHeightKind::Land);
    folder.Write("SU02.prj", "this is no coordinate system");
    EXPECT_TRUE(sources.FolderChanged());
  }
  CTerrainSources again(folder.Dir(), ETerrainReading::PerRequest, nullptr, memo);
  EXPECT_TRUE(again.FineTiles().empty());
  ASSERT_EQ(again.Skipped().size(), 1u);
  EXPECT_EQ(again.Skipped()[0].Reason, "its SU02.prj is no coordinate system GDAL reads");
}
