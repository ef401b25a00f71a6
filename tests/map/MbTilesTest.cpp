// MBTiles files made by the test with SQLite: a good one, and the ways one
// can be damaged or crafted.
#include "map/MapTileImage.h"
#include "map/MbTiles.h"

#include "MapQtApp.h"
#include "support/ScratchFolder.h"

#include <QBuffer>
#include <QImage>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;

namespace
{
// A square PNG of one colour, 256 pixels unless a size is given.
std::string PngOf(QColor colour, int size = 256)
{
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

struct CRow
{
  int Z, Column, Row;
  std::string Data;
};

// An MBTiles file: the schema, an attribution, and the rows as given.
void WriteMbTiles(const std::string& path, const std::vector<CRow>& rows,
                  const char* schema = "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                       "tile_row INTEGER, tile_data BLOB);")
{
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // The attribution holds an HTML link and an entity; the reader is expected to drop the tags and
  // keep &copy; as written.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE metadata (name TEXT, value TEXT);"
                         "INSERT INTO metadata VALUES ('attribution', '<a href=\"x\">&copy; Survey</a> 2026');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const CRow& row : rows)
  {
    sqlite3_stmt* insert = nullptr;
    // Each row goes in exactly as given, so damaged blobs and any tile_row reach the file
    // unchanged.
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    sqlite3_bind_int(insert, 1, row.Z);
    sqlite3_bind_int(insert, 2, row.Column);
    sqlite3_bind_int(insert, 3, row.Row);
    sqlite3_bind_blob(insert, 4, row.Data.data(), int(row.Data.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
  }
  sqlite3_close(db);
}

// A PNG whose header claims a picture far bigger than any tile.
std::string GiantPngHeader()
{
  // A 1-pixel PNG is the base, so everything outside the header's size fields stays as encoded.
  std::string png = PngOf(Qt::red, 1);
  // IHDR's width and height follow the signature, length and type.
  for (int i = 16; i < 24; ++i)
    png[std::size_t(i)] = i % 4 == 1 ? '\x7f' : '\0';
  return png;
}

class MbTiles : public ::testing::Test
{
protected:
  void SetUp() override { EnsureMapQtApp(); }
  CScratchFolder Folder{"vorlane-mbtiles"};
};

TEST_F(MbTiles, TilesAreFoundByTheirRowFromTheSouth)
{
  // At zoom 3, XYZ row 1 is TMS row 6; a reader that forgot to flip gets blue.
  const std::string path = Folder.Path("area.mbtiles");
  WriteMbTiles(path, {{3, 2, 6, PngOf(Qt::red)}, {3, 2, 1, PngOf(Qt::blue)}, {1, 0, 0, PngOf(Qt::green, 512)}});
  std::string problem;
  auto file = CMbTilesFile::Open(path, problem);
  ASSERT_NE(file, nullptr) << problem;
  EXPECT_EQ(file->Attribution(), "&copy; Survey 2026");

  // Tile takes XYZ rows: row 1 at zoom 3 reads stored TMS row 7 - 1 = 6, the red tile, and row 6
  // reads TMS row 1, the blue one.
  std::optional<QImage> tile = file->Tile(3, 2, 1, problem);
  ASSERT_TRUE(tile.has_value()) << problem;
  EXPECT_EQ(tile->pixelColor(128, 128), QColor(Qt::red));
  tile = file->Tile(3, 2, 6, problem);
  ASSERT_TRUE(tile.has_value()) << problem;
  EXPECT_EQ(tile->pixelColor(0, 0), QColor(Qt::blue));
  // At zoom 1 XYZ row 1 is TMS row 0, where the 512-pixel green tile was stored.
  tile = file->Tile(1, 0, 1, problem);
  ASSERT_TRUE(tile.has_value()) << "a 512-pixel tile, taken at 256: " << problem;
  EXPECT_EQ(tile->size(), QSize(256, 256));

  EXPECT_FALSE(file->Tile(3, 3, 1, problem).has_value());
  EXPECT_EQ(problem, "") << "a tile the file does not have is no problem";
  // Column 9 is past zoom 3's eight columns and zoom 40 is far out of range; both give no tile.
  EXPECT_FALSE(file->Tile(3, 9, 1, problem).has_value());
  EXPECT_FALSE(file->Tile(40, 0, 0, problem).has_value());
}

TEST_F(MbTiles, TheSourceReadsInTheBackgroundFromTheFirstFileOfTheFolder)
{
  // b.mbtiles is written first yet a.mbtiles is expected, so the pick does not follow the order of
  // writing; c.mbtiles.txt does not end in .mbtiles.
  WriteMbTiles(Folder.Path("b.mbtiles"), {{4, 3, 12, PngOf(Qt::yellow)}});
  WriteMbTiles(Folder.Path("a.mbtiles"), {{4, 3, 12, PngOf(Qt::cyan)}});
  Folder.Write("c.mbtiles.txt", "not one");
  const std::string path = FindMbTilesFile(Folder.Dir());
  EXPECT_EQ(std::filesystem::path(path).filename(), "a.mbtiles");
  EXPECT_EQ(FindMbTilesFile(Folder.Path("nowhere")), "");

  CMbTilesSource source(path);
  int arrivals = 0;
  source.SetTileArrived([&] { ++arrivals; });
  // Zoom 4, column 3, XYZ row 3, which is TMS row 15 - 3 = 12, the row written above; the last two
  // fields are zero.
  const CMapTileSpot spot{4, 3, 3, 0, 0};
  EXPECT_FALSE(source.Tile(spot).has_value()) << "never read in the caller";
  // The first Tile call only queues the read; after WaitForPending the same call returns the image
  // read.
  source.WaitForPending(10s);
  std::optional<QImage> tile = source.Tile(spot);
  ASSERT_TRUE(tile.has_value()) << source.Problem();
  EXPECT_EQ(tile->pixelColor(5, 5), QColor(Qt::cyan));
  QCoreApplication::processEvents();
  EXPECT_EQ(arrivals, 1) << "the arrival is told on the thread that owns the source";
  EXPECT_EQ(source.Problem(), "");
  EXPECT_EQ(source.Attribution(), "&copy; Survey 2026");
}

TEST_F(MbTiles, ABadTileIsAProblemAndTheOthersStillRead)
{
  const std::string path = Folder.Path("bad.mbtiles");
  // All tiles are at zoom 2 in TMS rows 3 and 2, that is XYZ rows 0 and 1; each bad blob fails the
  // decoding in a different way.
  WriteMbTiles(path, {{2, 0, 3, "GIF89a not a tile"},
                      {2, 1, 3, std::string(MaxMapTileBytes + 10, 'x')},
                      {2, 2, 3, GiantPngHeader()},
                      {2, 3, 3, PngOf(Qt::red).substr(0, 100)},
                      {2, 0, 2, ""},
                      {2, 1, 2, PngOf(Qt::magenta)}});
  const struct
  {
    int X, Y;
    const char* Problem;
  } cases[] = {
    {0, 0, "not a PNG, JPEG or WebP image"},
    {1, 0, "too big"},
    {2, 0, "picture size"},
    {3, 0, "damaged"},
    {0, 1, "empty"},
  };
  std::string problem;
  auto file = CMbTilesFile::Open(path, problem);
  ASSERT_NE(file, nullptr) << problem;
  for (const auto& c : cases)
  {
    EXPECT_FALSE(file->Tile(2, c.X, c.Y, problem).has_value()) << c.Problem;
    EXPECT_NE(problem.find(c.Problem), std::string::npos) << problem;
    // The problem also names the tile as zoom/column/row in XYZ terms.
    EXPECT_NE(problem.find("2/" + std::to_string(c.X) + "/" + std::to_string(c.Y)), std::string::npos) << problem;
  }
  // XYZ row 1 at zoom 2 is TMS row 2, the magenta tile, so the bad tiles do not spoil the file.
  EXPECT_TRUE(file->Tile(2, 1, 1, problem).has_value()) << problem;
}

TEST_F(MbTiles, ADamagedOrCraftedFileIsAProblemNotACrashNorAHang)
{
  WriteMbTiles(Folder.Path("good.mbtiles"), {{2, 1, 1, PngOf(Qt::red)}});
  std::ifstream in(Folder.Path("good.mbtiles"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string scrambled = good;
  // Flips bits in every seventh byte from 100 on, leaving SQLite's 100-byte file header intact so
  // the file still opens as a database.
  for (std::size_t i = 100; i < scrambled.size(); i += 7)
    scrambled[i] = char(scrambled[i] ^ 0x5a);
  Folder.Write("text.mbtiles", "this is no database at all");
  Folder.Write("truncated.mbtiles", good.substr(0, good.size() / 2));
  Folder.Write("scrambled.mbtiles", scrambled);
  Folder.Write("empty.mbtiles", "");
  WriteMbTiles(Folder.Path("notiles.mbtiles"), {}, "CREATE TABLE other (a);");
  // A view that never ends: the reader's work bound stops it.
  WriteMbTiles(Folder.Path("endless.mbtiles"), {},
               "CREATE VIEW tiles AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               "SELECT i % 20 AS zoom_level, i % 9 AS tile_column, -1 - i AS tile_row, x'00' AS tile_data FROM n;");
  // missing has no file written at all.
  for (const char* name : {"text", "truncated", "scrambled", "empty", "notiles", "endless", "missing"})
  {
    SCOPED_TRACE(name);
    CMbTilesSource source(Folder.Path(std::string(name) + ".mbtiles"));
    const auto started = std::chrono::steady_clock::now();
    // Four tiles are asked for so several reads are queued on each file.
    for (int x = 0; x < 4; ++x)
      source.Tile({2, x, 2, 0, 0});
    source.WaitForPending(30s);
    // The wait allows 30 s, but the whole run must end within 20, so a stuck read fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_FALSE(source.Tile({2, 3, 2, 0, 0}).has_value());
    // Whatever went wrong, the problem must begin with MBTiles.
    EXPECT_EQ(source.Problem().rfind("MBTiles", 0), 0u) << source.Problem();
  }
}

TEST(MapTileImage, OnlyTileSizedPicturesInTheThreeFormats)
{
  EnsureMapQtApp();
  QImage jpeg(256, 256, QImage::Format_RGB32);
  jpeg.fill(Qt::gray);
  QByteArray jpegBytes;
  QBuffer buffer(&jpegBytes);
  buffer.open(QIODevice::WriteOnly);
  jpeg.save(&buffer, "JPEG");
  const struct
  {
    std::string Bytes;
    bool Decodes;
    const char* Why;
  } cases[] = {
    {PngOf(Qt::red), true, "a PNG tile"},
    {jpegBytes.toStdString(), true, "a JPEG tile"},
    {PngOf(Qt::red, 512), true, "a 512-pixel tile"},
    {PngOf(Qt::red, 1024), false, "too many pixels"},
    {GiantPngHeader(), false, "a header claiming a huge picture"},
    {"BM" + std::string(100, '\0'), false, "a BMP: a format not taken"},
    {"", false, "nothing"},
    {std::string("\x89PNG\r\n\x1a\n", 8), false, "a signature alone"},
  };
  for (const auto& c : cases)
  {
    std::string reason;
    // PNG and JPEG at 256 or 512 pixels decode to 256; 1024 pixels, a forged header, a BMP,
    // nothing and a bare signature are refused with a reason.
    const std::optional<QImage> image = DecodeMapTile(c.Bytes, reason);
    EXPECT_EQ(image.has_value(), c.Decodes) << c.Why << ": " << reason;
    if (image)
      EXPECT_EQ(image->size(), QSize(256, 256)) << c.Why;
    else
      EXPECT_FALSE(reason.empty()) << c.Why;
  }
}
} // namespace
