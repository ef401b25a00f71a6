// The sources as the window and vorlane-cli make them from the options, and
// a one-off render's wait for every tile of a view.
#include "map/MapRasterSources.h"
#include "map/MapTileSource.h"

#include "MapQtApp.h"
#include "TileServer.h"
#include "support/ScratchFolder.h"

#include <QBuffer>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace std::chrono_literals;

namespace
{
// A folder holding the sample terrain and an MBTiles file with one green
// tile at zoom 7 over Vancouver Island.
void MakeFolder(const CScratchFolder& folder, const CMapTileSpot& green)
{
  // The terrain pair is copied so the relief source has data; the test later checks only that some
  // relief tiles appear, not which ones.
  for (const char* name : {"W140N90.HDR", "W140N90.DEM"})
    std::filesystem::copy_file(std::string(VORLANE_DATA_DIR) + "/" + name, folder.Path(name));
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  sqlite3* db = nullptr;
  // A bare tiles table with untyped columns is all the reader is given; ASSERT_EQ here returns
  // only from this void helper, so the calling test carries on after a failure.
  ASSERT_EQ(sqlite3_open(folder.Path("island.mbtiles").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE tiles (zoom_level, tile_column, tile_row, tile_data)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
  sqlite3_bind_int(insert, 1, green.Z);
  sqlite3_bind_int(insert, 2, green.X);
  // MBTiles rows count from the south: at zoom 7 an XYZ row Y is stored as 127 - Y, so row 40 goes
  // in as 87.
  sqlite3_bind_int(insert, 3, (1 << green.Z) - 1 - green.Y);
  sqlite3_bind_blob(insert, 4, png.constData(), int(png.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

TEST(MapRasterSources, MadeFromTheOptionsAndWaitedForAsAOneOffRenderDoes)
{
  EnsureMapQtApp();
  CTileServer server;
  ASSERT_TRUE(server.Running());
  CScratchFolder folder("vorlane-rasters");
  // A 700 by 500 view at zoom 7 spans several tiles; spots[0] becomes the green MBTiles tile, and
  // every spot must arrive online.
  const CMapViewport view(49.5, -125.0, 7, 700, 500);
  const std::vector<CMapTileSpot> spots = view.VisibleTiles();
  ASSERT_GE(spots.size(), 6u);
  MakeFolder(folder, spots[0]);

  CMapRasterOptions options;
  options.Folder = folder.Dir();
  options.OnlineTemplate = server.Template("slow");
  CMapRasterSources sources(options);
  const CMapRasters rasters = sources.Rasters();
  ASSERT_TRUE(rasters.Relief && rasters.MbTiles && rasters.Online);
  int arrivals = 0;
  // Counts arrivals from all three sources; it is read only after the event loop has run below.
  sources.SetTileArrived([&] { ++arrivals; });

  // Asking first queues the work, since no source answers at once; each spot is asked once per
  // source before the wait.
  for (CMapTileSource* source : {rasters.Relief, rasters.MbTiles, rasters.Online})
    for (const CMapTileSpot& spot : spots)
      EXPECT_FALSE(source->Tile(spot).has_value()) << "nothing is ready before the wait";
  sources.WaitForPending(30s);
  // Arrival notices are delivered on this thread, so the event loop has to run before the counter
  // is read.
  QCoreApplication::processEvents();

  int relief = 0;
  for (const CMapTileSpot& spot : spots)
  {
    EXPECT_TRUE(rasters.Online->Tile(spot).has_value()) << spot.X << "," << spot.Y;
    relief += rasters.Relief->Tile(spot).has_value();
  }
  EXPECT_GT(relief, 0);
  std::optional<QImage> green = rasters.MbTiles->Tile(spots[0]);
  ASSERT_TRUE(green.has_value());
  EXPECT_EQ(green->pixelColor(100, 100), QColor(Qt::green));
  // The bound assumes online and relief each report every spot, twice the spot count; MBTiles
  // arrivals only raise it.
  EXPECT_GE(arrivals, int(2 * spots.size())) << "online and relief tiles each told, MBTiles one or more";
  EXPECT_TRUE(sources.Problems().empty()) << sources.Problems().front();
  // One request per spot shows that the asks before the wait and the wait itself fetched no online
  // tile twice.
  EXPECT_EQ(server.Stats()["requests"].toInt(), int(spots.size()));
}

TEST(MapRasterSources, OnlyWhatTheOptionsAskForEachUnusableOneSaysWhy)
{
  EnsureMapQtApp();
  CScratchFolder folder("vorlane-rasters");
  {
    // Default options make no source at all.
    const CMapRasters none = CMapRasterSources(CMapRasterOptions{}).Rasters();
    EXPECT_TRUE(!none.Relief && !none.MbTiles && !none.Online) << "online tiles are off by default";
  }
  CMapRasterOptions options;
  options.Folder = folder.Dir();
  // With relief off and no .mbtiles file in the folder yet, neither folder-based source is made.
  options.Relief = false;
  {
    const CMapRasters noFile = CMapRasterSources(options).Rasters();
    EXPECT_TRUE(!noFile.Relief && !noFile.MbTiles) << "relief switched off, and no MBTiles file";
  }
  // A file that begins like an SQLite database but holds nothing else; the MBTiles source is still
  // made and its failure reported.
  folder.Write("broken.mbtiles", "SQLite format 3 and then nothing");
  // The {s} placeholder is refused, yet the online source is still made and carries the problem.
  options.OnlineTemplate = "https://{s}.tiles.example/{z}/{x}/{y}.png";
  CMapRasterSources sources(options);
  ASSERT_TRUE(sources.Rasters().MbTiles && sources.Rasters().Online);
  const std::vector<std::string> problems = sources.Problems();
  ASSERT_EQ(problems.size(), 2u);
  // Problems come in a fixed order, online first; rfind with position 0 returning 0 tests that
  // each begins with its source's prefix.
  EXPECT_EQ(problems[0].rfind("online tiles: the tile address may hold only", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("MBTiles: " + folder.Path("broken.mbtiles"), 0), 0u) << problems[1];
}
} // namespace
