// What the terrain folder may hold besides good tiles, seen from the user's
// side: tiles this user may not read, a FIFO swapped in under a tile's name
// while it is being opened, a folder that cannot be listed, a tile too coarse
// to outrank GTOPO30, and tiles that come and go between two readings.
// Checks that need file permissions to bind run as nobody (OtherUser.h).
#include "terrain/TerrainSources.h"

#include "FineTileFixture.h"
#include "OtherUser.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
int Plane(double lat, double lon)
{
  return static_cast<int>(std::lround(1200.0 * (lat + lon)));
}

const char* ReadingName(ETerrainReading reading)
{
  return reading == ETerrainReading::Cached ? "cached" : "per request";
}

// A check run in the child: prints what differed and counts it.
struct CChildCheck
{
  int Failures = 0;
  template <class T>
  void Equal(const T& got, const T& expected, const std::string& what)
  {
    if (!(got == expected))
    {
      std::cerr << what << ": got " << got << ", expected " << expected << '\n';
      ++Failures;
    }
  }
};

std::string ReasonFor(const CTerrainSources& sources, const std::string& file)
{
  std::string reasons;
  for (const CSkippedTile& skipped : sources.Skipped())
    if (skipped.File == file)
      reasons += (reasons.empty() ? "" : " | ") + skipped.Reason;
  return reasons;
}

// GTOPO30 at 7 m over 10-12 N, 10-12 E (one-degree posts), under the tiles.
void WriteGtopoUnder(const CTileFolder& folder)
{
  folder.WriteTile("W020N40", 12.0, 10.0, 1.0, std::vector<std::vector<int>>(3, std::vector<int>(3, 7)));
}
} // namespace

// A tile this user may not read is passed over as "cannot be read", whether
// plain, zipped or a GeoTIFF, and GTOPO30 serves beneath it; nothing crashes.
TEST(UntrustedTiles, ATileThisUserMayNotReadIsSkipped)
{
  CTileFolder source;
  FineTiles::WriteHgt(source.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  FineTiles::CGeoTiff tiff;
  const double gt[6] = {9.95, 0.1, 0.0, 11.05, 0.0, -0.1};
  std::copy(gt, gt + 6, tiff.GeoTransform);
  tiff.Cols = tiff.Rows = 11;
  ASSERT_TRUE(FineTiles::WriteGeoTiff(source.Path("private.tif"), tiff, [](int, int) { return 500.0; }));
  ASSERT_TRUE(FineTiles::CopyVirtualFile(std::string("/vsizip/") + VORLANE_DATA_DIR +
                                           "/N36W085.hgt.zip/N36W085.hgt",
                                         source.Path("N36W085.hgt")));

  const struct
  {
    const char* File;
    double Latitude, Longitude;
  } cases[] = {
    {"N10E010.hgt", 10.5, 10.5},
    {"private.tif", 10.5, 10.5},
    {"N36W085.hgt", 36.5, -84.5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.File);
    CTileFolder folder;
    ::chmod(folder.Dir().c_str(), 0755);
    WriteGtopoUnder(folder);
    std::filesystem::copy_file(source.Path(c.File), folder.Path(c.File));
    // Another user's private file; or, without root, one its owner shut.
    ::chmod(folder.Path(c.File).c_str(), ::geteuid() == 0 ? 0600 : 0);
    const int status = OtherUser::Run([&] {
      CChildCheck check;
      for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
      {
        CTerrainSources sources(folder.Dir(), reading);
        const CTerrainHeight got = sources.GetHeight(c.Latitude, c.Longitude);
        const std::string how = ReadingName(reading);
        check.Equal(got.Height, c.Latitude < 20 ? 7 : NoHeight, how + " height");
        check.Equal(ReasonFor(sources, c.File), std::string("cannot be read"), how + " reason");
      }
      return check.Failures;
    });
    if (status == OtherUser::CouldNotDrop)
      GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(status, 0) << "128 + n: died of signal n";
  }
}

// A name that is a regular file when checked and a FIFO when opened (a tile
// being replaced) must never block a reading: the file is opened once, without
// waiting, and that very file is what GDAL reads.
TEST(UntrustedTiles, ATileSwappedForAFifoWhileOpeningNeverBlocks)
{
  CTileFolder folder;
  ::chmod(folder.Dir().c_str(), 0777); // the swapping child is nobody too
  FineTiles::WriteHgt(folder.Path("good.hgt"), 1201, 10, 10, Plane);
  FineTiles::CGeoTiff tiff;
  const double gt[6] = {19.95, 0.1, 0.0, 11.05, 0.0, -0.1};
  std::copy(gt, gt + 6, tiff.GeoTransform);
  tiff.Cols = tiff.Rows = 11;
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("good.tif"), tiff, [](int, int) { return 500.0; }));
  const int status = OtherUser::Run(
    [&] {
      std::atomic<bool> stop = false;
      // Each name swings between the good file and a FIFO as fast as it can.
      std::thread swapper([&] {
        for (unsigned turn = 0; !stop; ++turn)
          for (const auto& [name, good] : {std::pair<std::string, std::string>{"N10E010.hgt", "good.hgt"},
                                           {"tile.tif", "good.tif"}})
          {
            const std::string next = folder.Path(name + ".next");
            std::error_code ignored;
            if (turn % 2 == 0)
              std::filesystem::copy_file(folder.Path(good), next,
                                         std::filesystem::copy_options::overwrite_existing, ignored);
            else
              ::mkfifo(next.c_str(), 0600);
            std::filesystem::rename(next, folder.Path(name), ignored);
          }
      });
      int heights = 0;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (std::chrono::steady_clock::now() < until)
        for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
        {
          CTerrainSources sources(folder.Dir(), reading);
          heights += sources.GetHeight(10.5, 10.5).Height == Plane(10.5, 10.5);
          heights += sources.GetHeight(10.5, 20.5).Height == 500;
        }
      stop = true;
      swapper.join();
      std::cerr << heights << " heights from a good file\n";
      return 0;
    },
    30);
  if (status == OtherUser::CouldNotDrop)
    GTEST_SKIP() << "cannot run as another user";
  EXPECT_EQ(status, 0) << "128 + 14: still blocked when the alarm rang";
}

// A folder that cannot be listed is said once, as a skipped entry named by
// the folder, for both readings: tiles in it cannot be seen.
TEST(UntrustedTiles, AFolderThatCannotBeListedIsSaidOnce)
{
  CTileFolder outer;
  ::chmod(outer.Dir().c_str(), 0755);
  FineTiles::WriteHgt(outer.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  std::filesystem::create_directory(outer.Path("closed"));
  FineTiles::WriteHgt(outer.Path("closed/N10E010.hgt"), 1201, 10, 10, Plane);
  ::chmod(outer.Path("closed").c_str(), 0);
  const struct
  {
    std::string Folder;
    const char* Reason;
  } cases[] = {
    {outer.Path("N10E010.hgt"), "the terrain folder is not a folder"},
    {outer.Path("nowhere"), "the terrain folder does not exist"},
    {outer.Path("closed"), "the terrain folder cannot be listed (no permission)"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Folder);
    const int status = OtherUser::Run([&] {
      CChildCheck check;
      for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
      {
        CTerrainSources sources(c.Folder, reading);
        const std::string how = ReadingName(reading);
        check.Equal(sources.GetHeight(10.5, 10.5).Height, NoHeight, how + " height");
        check.Equal(sources.GetHeight(10.6, 10.5).Height, NoHeight, how + " height again");
        check.Equal(ReasonFor(sources, c.Folder), std::string(c.Reason), how + " reason");
        check.Equal(sources.Skipped().size(), std::size_t{1}, how + " skipped");
      }
      return check.Failures;
    });
    if (status == OtherUser::CouldNotDrop)
      GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(status, 0);
  }
  ::chmod(outer.Path("closed").c_str(), 0700);
}

// The finest source serves: a tile no finer than the GTOPO30 tile covering a
// position gives way to it there, and serves only where GTOPO30 has nothing.
TEST(UntrustedTiles, ATileCoarserThanGtopo30ServesOnlyWhereGtopo30HasNothing)
{
  CTileFolder folder;
  constexpr double Gtopo30Post = 30.0 / 3600.0; // degrees
  // GTOPO30 at its own spacing over 10-11 N, 10-11 E, all 7 m.
  folder.WriteTile("W020N40", 11.0, 10.0, Gtopo30Post,
                   std::vector<std::vector<int>>(121, std::vector<int>(121, 7)));
  // Half-degree posts of 500 m over 9-13 N, 9-13 E.
  FineTiles::CGeoTiff coarse;
  coarse.Cols = coarse.Rows = 9;
  const double half[6] = {8.75, 0.5, 0.0, 13.25, 0.0, -0.5};
  std::copy(half, half + 6, coarse.GeoTransform);
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("coarse.tif"), coarse, [](int, int) { return 500.0; }));
  // 20 arc-second posts of 300 m over 10.5-11 N, 10.5-11 E: finer than GTOPO30.
  FineTiles::CGeoTiff fine;
  const double post = 20.0 / 3600.0;
  fine.Cols = fine.Rows = 91;
  const double twenty[6] = {10.5 - post / 2, post, 0.0, 11.0 + post / 2, 0.0, -post};
  std::copy(twenty, twenty + 6, fine.GeoTransform);
  ASSERT_TRUE(FineTiles::WriteGeoTiff(folder.Path("fine.tif"), fine, [](int, int) { return 300.0; }));
  // 3 arc-second SRTM over 11-12 N, 10-11 E, where GTOPO30's grid has no post.
  FineTiles::WriteHgt(folder.Path("N11E010.hgt"), 1201, 11, 10, Plane);

  const struct
  {
    double Latitude, Longitude;
    int Height;
    const char* Source;
  } cases[] = {
    {10.25, 10.25, 7, "GTOPO30 W020N40"},        // GTOPO30 is finer than coarse.tif
    {10.75, 10.75, 300, "fine.tif"},              // fine.tif is finer than GTOPO30
    {12.25, 10.25, 500, "coarse.tif"},            // GTOPO30's tile, but no grid point
    {11.5, 10.5, Plane(11.5, 10.5), "N11E010.hgt"},
    {12.25, 12.25, 500, "coarse.tif"},
    {20.0, 20.0, NoHeight, ""},
  };
  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    ASSERT_EQ(sources.FineTiles().size(), 3u);
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::to_string(c.Latitude) + " " + std::to_string(c.Longitude) + " " +
                   ReadingName(reading));
      const CTerrainHeight got = sources.GetHeight(c.Latitude, c.Longitude);
      EXPECT_EQ(got.Height, c.Height);
      EXPECT_EQ(got.Source, c.Source);
    }
  }
}

// A reading kept for many heights tells when the folder no longer holds what
// it read: a tile added, removed, rewritten or made unreadable; files that
// are no tiles do not count.
TEST(UntrustedTiles, AReadingKnowsWhenTheFolderChanged)
{
  CTileFolder folder;
  FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane);
  WriteGtopoUnder(folder);
  using CChange = std::function<void()>;
  const struct
  {
    const char* What;
    CChange Change;
    bool Changed;
  } cases[] = {
    {"nothing", [] {}, false},
    {"a file that is no tile", [&] { folder.Write("notes.txt", "x"); }, false},
    {"a tile added", [&] { FineTiles::WriteHgt(folder.Path("N11E010.hgt"), 1201, 11, 10, Plane); }, true},
    {"a tile removed", [&] { folder.Remove("N11E010.hgt"); }, true},
    {"a tile rewritten", [&] { FineTiles::WriteHgt(folder.Path("N10E010.hgt"), 1201, 10, 10, Plane); }, true},
    {"a tile's mode", [&] { ::chmod(folder.Path("N10E010.hgt").c_str(), 0640); }, true},
    {"a GTOPO30 grid", [&] { folder.WriteGrid("W020N40.DEM", {{8, 8, 8}, {8, 8, 8}, {8, 8, 8}}); }, true},
    {"a GTOPO30 header spelt in lower case", [&] { folder.Write("w020n40.hdr", "NROWS 3\n"); }, true},
  };
  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.What) + " " + ReadingName(reading));
      CTerrainSources sources(folder.Dir(), reading);
      EXPECT_FALSE(sources.FolderChanged());
      c.Change();
      EXPECT_EQ(sources.FolderChanged(), c.Changed);
      folder.Remove("w020n40.hdr");
    }
}
