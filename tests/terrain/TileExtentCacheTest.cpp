// The tile checks a terrain folder's readers remember between runs: the
// cache file's text read back exactly and strictly, a later reader of an
// unchanged folder giving the same heights, sources and skipped files while
// it leaves each remembered tile unopened until a position needs its cells,
// changed files checked again, and a cache that is missing, hostile or wrong
// never costing a height.
#include "terrain/TerrainSources.h"
#include "terrain/TileExtentCache.h"

#include "FineTileFixture.h"
#include "TileFixture.h"
#include "support/CacheHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A plane over the globe, exact at any post of a float tile.
double Plane(double lat, double lon) { return 100.0 + 10.0 * lat + 3.0 * lon; }

// A geographic float GeoTIFF with posts every 0.05 degrees, its first
// (north-west) post at (north, west), rows x cols posts.
bool WriteGeographic(const std::string& path, double north, double west, int rows = 12, int cols = 12)
{
  FineTiles::CGeoTiff tiff;
  tiff.Rows = rows;
  tiff.Cols = cols;
  constexpr double Step = 0.05;
  const double gt[6] = {west - Step / 2, Step, 0.0, north + Step / 2, 0.0, -Step};
  std::copy(gt, gt + 6, tiff.GeoTransform);
  return FineTiles::WriteGeoTiff(path, tiff, [&](int r, int c) { return Plane(north - r * Step, west + c * Step); });
}

// A National Grid float grid of 50 m posts, 40 a side, its first post at
// (east, north), as a GeoTIFF or (by the name's extension) an ASCII grid with
// the .prj GDAL writes.
bool WriteNationalGrid(const std::string& path, double east, double north)
{
  constexpr int Posts = 40;
  constexpr double Step = 50.0;
  GDALAllRegister();
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", Posts, Posts, 1, GDT_Float32, nullptr);
  double gt[6] = {east - Step / 2, Step, 0.0, north + Step / 2, 0.0, -Step};
  GDALSetGeoTransform(mem, gt);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 27700);
  GDALSetSpatialRef(mem, srs);
  OSRDestroySpatialReference(srs);
  std::vector<float> posts(Posts * Posts);
  for (int i = 0; i < Posts * Posts; ++i)
    posts[static_cast<std::size_t>(i)] = static_cast<float>(50.0 + 0.01 * (i % Posts) + 0.02 * (i / Posts));
  bool ok = GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, Posts, Posts, posts.data(), Posts,
                         Posts, GDT_Float32, 0, 0) == CE_None;
  const bool ascii = path.size() > 4 && path.substr(path.size() - 4) == ".asc";
  GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(ascii ? "AAIGrid" : "GTiff"), path.c_str(), mem,
                                    FALSE, nullptr, nullptr, nullptr);
  ok = ok && out != nullptr;
  if (out != nullptr)
    GDALClose(out);
  GDALClose(mem);
  return ok;
}

struct CPoint
{
  double Latitude;
  double Longitude;
};

// A folder of every kind of tile the cache keeps, one it never keeps (an
// SRTM tile, whose name says where it lies) and one that cannot be used.
struct CMixedFolder
{
  CTileFolder Folder;
  CMixedFolder()
  {
    EXPECT_TRUE(WriteGeographic(Folder.Path("east.tif"), 10.6, 10.2));
    EXPECT_TRUE(WriteGeographic(Folder.Path("coarse.TIFF"), 10.9, 10.1, 4, 4));
    EXPECT_TRUE(WriteNationalGrid(Folder.Path("grid.tif"), 400000.0, 120000.0));
    EXPECT_TRUE(WriteNationalGrid(Folder.Path("SU02.asc"), 410000.0, 125000.0));
    FineTiles::WriteHgt(Folder.Path("N20E020.hgt"), 1201, 20, 20, [](double, double) { return 7; });
    Folder.Write("broken.tif", "no tile");
  }
  // In and between every tile, on their edges, and where none is.
  static std::vector<CPoint> Points()
  {
    std::vector<CPoint> points = {{10.3, 10.4},  {10.55, 10.25}, {10.6, 10.2},   {10.05, 10.75},
                                  {10.85, 10.2}, {10.77, 10.14}, {20.5, 20.5},   {0.0, 0.0},
                                  {51.0, -1.9},  {50.99, -1.98}, {51.04, -1.85}, {51.05, -1.75}};
    for (int i = 0; i < 40; ++i)
      points.push_back({50.95 + 0.0025 * i, -2.0 + 0.007 * i});
    return points;
  }
};

struct CRun
{
  std::vector<CSkippedTile> AtStart; // what the reader says before any height
  std::vector<CTerrainHeight> Heights;
  std::vector<CSkippedTile> Skipped;
  std::vector<CFineTileInfo> Tiles;
};

CRun Read(const std::string& folder, ETerrainReading reading)
{
  CRun run;
  CTerrainSources sources(folder, reading);
  run.AtStart = sources.SkippedSoFar();
  for (const CPoint& p : CMixedFolder::Points())
    run.Heights.push_back(sources.GetHeight(p.Latitude, p.Longitude));
  run.Skipped = sources.Skipped();
  run.Tiles = sources.FineTiles();
  return run;
}

void ExpectSameSkipped(const std::vector<CSkippedTile>& got, const std::vector<CSkippedTile>& want,
                       const std::string& what)
{
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
  {
    EXPECT_EQ(got[i].File, want[i].File) << what;
    EXPECT_EQ(got[i].Reason, want[i].Reason) << what;
  }
}

void ExpectSameRun(const CRun& got, const CRun& want, const std::string& what)
{
  ExpectSameSkipped(got.AtStart, want.AtStart, what + ", at start");
  ExpectSameSkipped(got.Skipped, want.Skipped, what);
  ASSERT_EQ(got.Heights.size(), want.Heights.size());
  for (std::size_t i = 0; i < got.Heights.size(); ++i)
  {
    const CPoint p = CMixedFolder::Points()[i];
    SCOPED_TRACE(what + " at " + std::to_string(p.Latitude) + " " + std::to_string(p.Longitude));
    EXPECT_EQ(got.Heights[i].Kind, want.Heights[i].Kind);
    EXPECT_EQ(got.Heights[i].Source, want.Heights[i].Source);
    EXPECT_EQ(got.Heights[i].Height, want.Heights[i].Height);
    if (want.Heights[i].Kind == EHeightKind::Land)
    {
      EXPECT_EQ(got.Heights[i].Interpolated, want.Heights[i].Interpolated);
    }
  }
  ASSERT_EQ(got.Tiles.size(), want.Tiles.size()) << what;
  for (std::size_t i = 0; i < got.Tiles.size(); ++i)
  {
    const CFineTileInfo& a = got.Tiles[i];
    const CFineTileInfo& b = want.Tiles[i];
    EXPECT_EQ(a.File, b.File) << what;
    EXPECT_TRUE(a.Rows == b.Rows && a.Cols == b.Cols && a.Lat0 == b.Lat0 && a.Lon0 == b.Lon0 &&
                a.DLat == b.DLat && a.DLon == b.DLon && a.Spacing == b.Spacing &&
                (a.Projection == nullptr) == (b.Projection == nullptr))
      << what << ": " << a.File;
  }
}

// The one cache file under a cache home, or "" when there is none.
std::string CacheFile(const CCacheHome& home)
{
  const std::string folder = home.Path("vorlane");
  std::string found;
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
      EXPECT_TRUE(found.empty()) << "more than one file in " << folder;
      found = entry.path().string();
    }
  return found;
}

std::string ReadWhole(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A cache home given as a relative path, which names no folder of anybody's.
const char* const Relative = "vorlane-relative-cache-home";

std::string RealPath(const std::string& path) { return std::filesystem::canonical(path).string(); }

std::vector<CRememberedTile> Remembered(const CCacheHome& home, const std::string& folder)
{
  std::vector<CRememberedTile> tiles;
  EXPECT_TRUE(ReadTileExtentText(ReadWhole(CacheFile(home)), RealPath(folder), tiles));
  return tiles;
}

std::vector<std::string> Names(const std::vector<CRememberedTile>& tiles)
{
  std::vector<std::string> names;
  for (const CRememberedTile& tile : tiles)
    names.push_back(tile.Name);
  return names;
}

struct CStamp
{
  ino_t Inode;
  long long Sec;
  long long Nsec;
  bool operator==(const CStamp&) const = default;
};
CStamp StampOf(const std::string& path)
{
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Tiles as a check gives them, for the text tests.
CRememberedTile Geographic(const std::string& name)
{
  CRememberedTile t;
  t.Name = name;
  t.Identity = {2049, 1234567, 72272, 1797549722, 814222586, 1797549723, 5};
  t.Info.File = name;
  t.Info.Rows = 344;
  t.Info.Cols = 203;
  t.Info.Lat0 = 36.7325;
  t.Info.Lon0 = -84.24666666666666;
  t.Info.DLat = 1.0 / 1200;
  t.Info.DLon = 1.0 / 1200;
  t.Info.HasNoData = true;
  t.Info.NoData = -9999.0;
  t.Info.WholeMetres = true;
  return t;
}
CRememberedTile Projected(const std::string& name, const std::string& system)
{
  CRememberedTile t = Geographic(name);
  t.System = system;
  t.Info.HasNoData = false;
  t.Info.NoData = 0.0;
  t.Info.WholeMetres = false;
  t.Info.GridX0 = 400025.0;
  t.Info.GridY0 = 129975.0;
  t.Info.GridDX = 50.0;
  t.Info.GridDY = 50.0;
  t.Info.Spacing = "50 m";
  if (name.size() > 4 && name.substr(name.size() - 4) == ".asc")
    t.Sidecars = {{2049, 99, 400, 1797549722, 1, 1797549722, 1}, {}};
  return t;
}
} // namespace

TEST(TileExtentText, ReadsBackWhatWasWrittenAndLeavesOutWhatNoCheckGives)
{
  const std::string folder = "/data/terrain";
  const std::string wkt = "PROJCRS[\"OSGB36 / British National Grid\",\n    BASEGEOGCRS[...]]";
  const std::vector<CRememberedTile> good = {Geographic("a.tif"), Projected("b.tif", wkt),
                                             Projected("c.asc", wkt), Projected("d tile.tiff", "other\tsystem")};
  std::vector<CRememberedTile> read;
  const std::string text = TileExtentText(folder, good);
  ASSERT_TRUE(ReadTileExtentText(text, folder, read));
  ASSERT_EQ(read.size(), good.size());
  for (std::size_t i = 0; i < good.size(); ++i)
    EXPECT_TRUE(SameRememberedTile(read[i], good[i])) << good[i].Name;
  EXPECT_EQ(TileExtentText(folder, read), text);
  // A system shared by tiles is written once.
  EXPECT_EQ(text.find("OSGB36"), text.rfind("OSGB36"));

  // Each entry below, written among the good ones, is left out alone; those
  // marked whole spoil the file (a number no reading takes) and nothing is read.
  struct CCase
  {
    const char* What;
    std::function<void(CRememberedTile&)> Spoil;
    bool Whole = false;
  };
  const double nan = std::nan("");
  const CCase cases[] = {
    {"an SRTM name, which gives its cell", [](CRememberedTile& t) { t.Name = t.Info.File = "N51W001.hgt"; }},
    {"a Copernicus name", [](CRememberedTile& t) { t.Name = "Copernicus_DSM_COG_10_N51_00_W002_00_DEM.tif"; }},
    {"no tile's name", [](CRememberedTile& t) { t.Name = "notes.txt"; }},
    {"a name with a folder", [](CRememberedTile& t) { t.Name = "sub/e.tif"; }},
    {"a name with a line break", [](CRememberedTile& t) { t.Name = "e\n.tif"; }},
    {"a name out of order", [](CRememberedTile& t) { t.Name = "A.tif"; }},
    {"a name twice", [](CRememberedTile& t) { t.Name = "d tile.tiff"; }},
    {"one row", [](CRememberedTile& t) { t.Info.Rows = 1; }},
    {"more posts than any tile", [](CRememberedTile& t) { t.Info.Rows = t.Info.Cols = 9000; }},
    {"no spacing", [](CRememberedTile& t) { t.Info.DLat = 0.0; }},
    {"a spacing westward", [](CRememberedTile& t) { t.Info.DLon = -t.Info.DLon; }},
    {"beyond the pole", [](CRememberedTile& t) { t.Info.Lat0 = 95.0; }},
    {"reaching round the globe", [](CRememberedTile& t) { t.Info.DLon = 2.0; }},
    {"an infinite corner", [](CRememberedTile& t) { t.Info.Lon0 = INFINITY; }},
    {"nanoseconds past a second", [](CRememberedTile& t) { t.Identity.ChangedNsec = 1000000000; }},
    {"a GeoTIFF with .prj files", [](CRememberedTile& t) { t.Sidecars.resize(2); }},
    {"an ASCII grid without", [](CRememberedTile& t) { t.Name = t.Info.File = "e.asc"; }},
    {"a grid with no grid spacing", [](CRememberedTile& t) { t = Projected("e.tif", "x"); t.Info.GridDY = 0.0; }},
    {"a grid spacing text with a line break", [](CRememberedTile& t) { t = Projected("e.tif", "x"); t.Info.Spacing = "5\n m"; }},
    {"a NaN corner", [&](CRememberedTile& t) { t.Info.Lat0 = nan; }, true},
    {"a NaN no-data value", [&](CRememberedTile& t) { t.Info.NoData = nan; }, true},
  };
  for (const CCase& c : cases)
  {
    CRememberedTile bad = Geographic("e.tif");
    c.Spoil(bad);
    std::vector<CRememberedTile> tiles = good;
    tiles.push_back(bad);
    read.clear();
    const bool whole = ReadTileExtentText(TileExtentText(folder, tiles), folder, read);
    EXPECT_EQ(whole, !c.Whole) << c.What;
    EXPECT_EQ(Names(read), c.Whole ? std::vector<std::string>{} : Names(good)) << c.What;
  }
}

TEST(TileExtentText, AFileDamagedOrNotThisFoldersIsNotReadAtAll)
{
  const std::string folder = "/data/terrain";
  const std::string text = TileExtentText(folder, {Geographic("a.tif"), Projected("b.tif", "wkt")});
  const std::size_t number = text.find("36.7325");
  ASSERT_NE(number, std::string::npos);
  struct CCase
  {
    const char* What;
    std::string Text;
    std::string Folder = "/data/terrain";
  };
  std::string changed = text;
  changed[number + 6] = '6'; // 36.7326: still a number, and a plausible one
  std::string crlf;
  for (const char c : text)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const CCase cases[] = {
    {"another folder's", text, "/data/terrain2"},
    {"a digit changed", changed},
    {"cut short", text.substr(0, text.size() - 1)},
    {"cut at its last tile", text.substr(0, text.find("tile 5:b.tif"))},
    {"more after its end", text + "tile"},
    {"another version", "vorlane tile extents 2" + text.substr(text.find('\n'))},
    {"line ends changed", crlf},
    {"empty", ""},
    {"over the bound", text + std::string(MaxTileExtentBytes, '\n')},
  };
  for (const CCase& c : cases)
  {
    std::vector<CRememberedTile> read = {Geographic("left.tif")};
    EXPECT_FALSE(ReadTileExtentText(c.Text, c.Folder, read)) << c.What;
    EXPECT_TRUE(read.empty()) << c.What;
  }
}

// Without the cache, with it the first time and with it again (window's and
// vorlane-cli's readings): the same heights, sources, skipped files (in the
// same order, said at the same time) and tiles.
TEST(TileExtentCache, ALaterReaderOfAnUnchangedFolderGivesWhatTheFirstGave)
{
  const CMixedFolder mixed;
  const std::string& dir = mixed.Folder.Dir();
  for (const ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CRun without;
    {
      const CCacheHome none(CCacheHome::EKind::None);
      without = Read(dir, reading);
    }
    ASSERT_EQ(without.AtStart.size(), 1u);
    ASSERT_EQ(without.Tiles.size(), 5u);

    const CCacheHome home;
    ExpectSameRun(Read(dir, reading), without, "first");
    const std::string file = CacheFile(home);
    ASSERT_FALSE(file.empty());
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Every tile but the SRTM tile and the one passed over.
    EXPECT_EQ(Names(Remembered(home, dir)),
              (std::vector<std::string>{"SU02.asc", "coarse.TIFF", "east.tif", "grid.tif"}));

    // Read again, twice: nothing changed, so the file is not written.
    const CStamp written = StampOf(file);
    for (int again = 0; again < 2; ++again)
      ExpectSameRun(Read(dir, reading), without, "again");
    EXPECT_EQ(StampOf(file), written);
  }
}

// A remembered tile is not opened until a position needs one of the cells
// the cache puts it in; there the check finds where it really lies, and a
// cache found wrong once is believed for no other tile.
TEST(TileExtentCache, ATileWaitsWhereTheCacheSaysAndAWrongEntryIsBelievedNoFurther)
{
  const CCacheHome home;
  CTileFolder folder;
  ASSERT_TRUE(WriteGeographic(folder.Path("east.tif"), 10.6, 10.2));
  ASSERT_TRUE(WriteGeographic(folder.Path("far.tif"), 40.6, 40.2));
  {
    CTerrainSources first(folder.Dir());
  }
  std::vector<CRememberedTile> tiles = Remembered(home, folder.Dir());
  ASSERT_EQ(Names(tiles), (std::vector<std::string>{"east.tif", "far.tif"}));
  const CRememberedTile truth = tiles[0];
  // The cache says east.tif lies 20 degrees north-east of where it does.
  tiles[0].Info.Lat0 += 20.0;
  tiles[0].Info.Lon0 += 20.0;
  {
    std::ofstream(CacheFile(home), std::ios::binary) << TileExtentText(RealPath(folder.Dir()), tiles);
  }

  CTerrainSources sources(folder.Dir());
  // Not checked when the folder was read: where it lies, nothing is found.
  EXPECT_EQ(sources.GetHeight(10.3, 10.4).Kind, EHeightKind::None);
  // Where the cache puts it, it is checked, and found elsewhere.
  EXPECT_EQ(sources.GetHeight(30.3, 30.4).Kind, EHeightKind::None);
  const CTerrainHeight east = sources.GetHeight(10.3, 10.4);
  EXPECT_EQ(east.Source, "east.tif");
  EXPECT_NEAR(east.Interpolated, Plane(10.3, 10.4), 1e-3);
  EXPECT_EQ(sources.GetHeight(40.3, 40.4).Source, "far.tif");
  EXPECT_TRUE(sources.SkippedSoFar().empty());
  // The cache now holds what the check found.
  tiles = Remembered(home, folder.Dir());
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_TRUE(SameRememberedTile(tiles[0], truth));
}

// A file changed in any way (rewritten elsewhere, its .prj spoilt, touched,
// removed) is checked anew, as without the cache, and the cache follows.
TEST(TileExtentCache, AChangedFileIsCheckedAgainAndTheCacheFollows)
{
  struct CCase
  {
    const char* What;
    std::function<void(const CTileFolder&)> Change;
    std::vector<std::string> Kept;
    std::string Renewed; // the entry that changes, if any
  };
  const CCase cases[] = {
    {"rewritten elsewhere",
     [](const CTileFolder& f) { EXPECT_TRUE(WriteGeographic(f.Path("east.tif"), 10.9, 10.5)); },
     {"SU02.asc", "coarse.TIFF", "east.tif", "grid.tif"}, "east.tif"},
    {"its .prj spoilt", [](const CTileFolder& f) { f.Write("SU02.prj", "no system"); },
     {"coarse.TIFF", "east.tif", "grid.tif"}, ""},
    {"touched",
     [](const CTileFolder& f) {
       std::filesystem::last_write_time(f.Path("grid.tif"), std::filesystem::file_time_type::clock::now());
     },
     {"SU02.asc", "coarse.TIFF", "east.tif", "grid.tif"}, "grid.tif"},
    {"removed", [](const CTileFolder& f) { f.Remove("coarse.TIFF"); }, {"SU02.asc", "east.tif", "grid.tif"}, ""},
  };
  for (const CCase& c : cases)
  {
    const CCacheHome home;
    const CMixedFolder mixed;
    const std::string& dir = mixed.Folder.Dir();
    Read(dir, ETerrainReading::Cached);
    const std::vector<CRememberedTile> before = Remembered(home, dir);
    c.Change(mixed.Folder);
    CRun without;
    {
      const CCacheHome none(CCacheHome::EKind::None);
      without = Read(dir, ETerrainReading::Cached);
    }
    ExpectSameRun(Read(dir, ETerrainReading::Cached), without, c.What);
    const std::vector<CRememberedTile> after = Remembered(home, dir);
    EXPECT_EQ(Names(after), c.Kept) << c.What;
    for (const CRememberedTile& tile : after)
      for (const CRememberedTile& old : before)
        if (old.Name == tile.Name)
        {
          EXPECT_EQ(SameRememberedTile(old, tile), tile.Name != c.Renewed) << c.What << ": " << tile.Name;
        }
  }
}

// No cache home, one that cannot be made, a cache file that is no file of
// ours or no such file at all: the folder is read as without a cache.
TEST(TileExtentCache, AMissingOrHostileCacheIsNoCache)
{
  CTileFolder folder;
  ASSERT_TRUE(WriteGeographic(folder.Path("east.tif"), 10.6, 10.2));
  CTileFolder elsewhere;
  // A cache text, valid for the folder, that puts east.tif where it is not.
  std::string lying;
  {
    const CCacheHome home;
    CTerrainSources first(folder.Dir());
    std::vector<CRememberedTile> tiles = Remembered(home, folder.Dir());
    ASSERT_EQ(tiles.size(), 1u);
    tiles[0].Info.Lat0 += 20.0;
    lying = TileExtentText(RealPath(folder.Dir()), tiles);
  }
  const std::string lyingFile = elsewhere.Write("lying", lying);
  struct CCase
  {
    const char* What;
    // Sets the cache home up; returns the cache file's path, where one is made.
    std::function<std::string(const CCacheHome&)> Prepare;
    bool Written;
  };
  const auto fileIn = [&folder](const CCacheHome& home) {
    // The first reader's file, made and then replaced.
    {
      CTerrainSources first(folder.Dir());
    }
    const std::string file = CacheFile(home);
    std::filesystem::remove(file);
    return file;
  };
  const CCase cases[] = {
    {"no home at all",
     [](const CCacheHome&) {
       CCacheHome::Put("XDG_CACHE_HOME", std::nullopt);
       CCacheHome::Put("HOME", std::nullopt);
       return std::string();
     },
     false},
    {"a cache home that is a file",
     [](const CCacheHome& home) {
       CCacheHome::Put("XDG_CACHE_HOME", home.Write("file", "x"));
       return std::string();
     },
     false},
    {"a cache home not written as a whole path",
     [&](const CCacheHome&) {
       CCacheHome::Put("XDG_CACHE_HOME", Relative);
       CCacheHome::Put("HOME", std::nullopt);
       return std::string();
     },
     false},
    {"a link to a valid text",
     [&](const CCacheHome& home) {
       const std::string file = fileIn(home);
       std::filesystem::create_symlink(lyingFile, file);
       return file;
     },
     true},
    {"a FIFO",
     [&](const CCacheHome& home) {
       const std::string file = fileIn(home);
       EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
       return file;
     },
     true},
    {"a folder",
     [&](const CCacheHome& home) {
       const std::string file = fileIn(home);
       std::filesystem::create_directory(file);
       return std::string();
     },
     false},
    {"garbage",
     [&](const CCacheHome& home) {
       const std::string file = fileIn(home);
       home.Write(file.substr(home.Dir().size() + 1), "tile 8:east.tif\n");
       return file;
     },
     true},
    {"over the bound",
     [&](const CCacheHome& home) {
       const std::string file = fileIn(home);
       home.Write(file.substr(home.Dir().size() + 1), lying + std::string(MaxTileExtentBytes, '\n'));
       return file;
     },
     true},
  };
  CTerrainHeight want;
  {
    const CCacheHome none(CCacheHome::EKind::None);
    want = CTerrainSources(folder.Dir()).GetHeight(10.3, 10.4);
  }
  ASSERT_EQ(want.Source, "east.tif");
  for (const CCase& c : cases)
  {
    const CCacheHome home;
    std::filesystem::remove_all(Relative);
    const std::string file = c.Prepare(home);
    CTerrainSources sources(folder.Dir());
    const CTerrainHeight got = sources.GetHeight(10.3, 10.4);
    EXPECT_EQ(got.Source, want.Source) << c.What;
    EXPECT_EQ(got.Interpolated, want.Interpolated) << c.What;
    EXPECT_TRUE(sources.SkippedSoFar().empty()) << c.What;
    EXPECT_FALSE(std::filesystem::exists(Relative)) << c.What;
    if (c.Written)
    {
      // Replaced by a file of ours, which the next reader takes.
      struct stat info{};
      ASSERT_EQ(::lstat(file.c_str(), &info), 0) << c.What;
      EXPECT_TRUE(S_ISREG(info.st_mode)) << c.What;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << c.What;
      EXPECT_EQ(Names(Remembered(home, folder.Dir())), std::vector<std::string>{"east.tif"}) << c.What;
    }
  }
}
