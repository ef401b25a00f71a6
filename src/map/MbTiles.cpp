/*
 * CMbTilesFile wraps a read-only SQLite handle. Open limits what the handle may do: defensive
 * mode, no trust in the schema, a length limit and a progress budget. It then checks that the
 * tiles table exists before reading the attribution. Tile turns the XYZ row into the file's row
 * numbering and decodes the blob with DecodeMapTile. CMbTilesSource opens the file and hands it to
 * a CMapTileWorker, whose thread alone calls Tile from then on; when there is no file, it keeps
 * the open problem and gives no tiles. FindMbTilesFile picks the first *.mbtiles file in a folder
 * by name.
 */
#include "map/MbTiles.h"

#include "map/MapProjection.h"
#include "map/MapTileImage.h"
#include "map/MapTileWorker.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{
// SQLite calls the progress handler every ProgressEvery virtual machine
// steps; a query past ProgressCalls of them is interrupted (a damaged or
// crafted file must not hold the worker for ever).
constexpr int ProgressEvery = 1000;
// Together these allow about 20 million virtual machine steps per query.
constexpr long long ProgressCalls = 20000;
// The attribution is cut to this many bytes before its tags are stripped.
constexpr std::size_t MaxAttributionBytes = 512;

// Frees a statement on every way out.
struct CStatement
{
  sqlite3_stmt* Handle = nullptr;
  // Finalizing a null handle is harmless in SQLite, so a failed prepare needs no special case.
  ~CStatement() { sqlite3_finalize(Handle); }
};

std::string Message(sqlite3* db)
{
  // sqlite3_open_v2 leaves db null when it cannot allocate a handle.
  return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

// Attribution is often HTML: only the text is shown.
std::string PlainText(std::string_view html)
{
  std::string text;
  bool inTag = false;
  for (char c : html)
  {
    // Example: "<a href=x>OSM</a> data" becomes "OSM data". Control characters other than tab are
    // dropped, tab becomes a space, and bytes at or above 0x80 are kept.
    if (c == '<')
      inTag = true;
    else if (c == '>')
      inTag = false;
    else if (!inTag && (static_cast<unsigned char>(c) >= 0x20 || c == '\t'))
      text += c == '\t' ? ' ' : c;
  }
  return text;
}
} // namespace

int CMbTilesFile::Progress(void* self)
{
  auto* file = static_cast<CMbTilesFile*>(self);
  // A nonzero return makes SQLite interrupt the query, so the query fails once its budget is
  // spent. Callers reset Steps before each query.
  return --file->Steps < 0 ? 1 : 0;
}

std::unique_ptr<CMbTilesFile> CMbTilesFile::Open(const std::string& path, std::string& problem)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
  {
    problem = "cannot open " + path + ": " + Message(db);
    // Open may allocate a handle even when it fails, so it is closed here too.
    sqlite3_close(db);
    return nullptr;
  }
  // The object exists before the progress handler is registered, so the handler gets its pointer;
  // from here on, any return closes db through the destructor.
  std::unique_ptr<CMbTilesFile> file(new CMbTilesFile(db));
  // A crafted file may hide work in its schema (views, triggers): none of
  // its functions are trusted, and no value is longer than a tile may be.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // A blob one byte over the tile limit still reaches DecodeMapTile, which names the size;
  // anything bigger fails inside SQLite.
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(MaxMapTileBytes) + 1);
  sqlite3_progress_handler(db, ProgressEvery, &CMbTilesFile::Progress, file.get());

  file->Steps = ProgressCalls;
  CStatement check;
  // LIMIT 0 checks that the table and its columns exist without reading any row.
  if (sqlite3_prepare_v2(db, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 0", -1,
                         &check.Handle, nullptr) != SQLITE_OK ||
      sqlite3_step(check.Handle) != SQLITE_DONE)
  {
    problem = path + " is not a readable MBTiles file: " + Message(db);
    return nullptr;
  }
  file->Steps = ProgressCalls;
  CStatement attribution;
  // A missing metadata table or row is not a problem; the attribution simply stays empty.
  if (sqlite3_prepare_v2(db, "SELECT value FROM metadata WHERE name = 'attribution'", -1, &attribution.Handle,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(attribution.Handle) == SQLITE_ROW)
  {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(attribution.Handle, 0));
    const int bytes = sqlite3_column_bytes(attribution.Handle, 0);
    if (text != nullptr)
      file->AttributionText =
        PlainText(std::string_view(text, std::min<std::size_t>(std::size_t(bytes), MaxAttributionBytes)));
  }
  return file;
}

CMbTilesFile::~CMbTilesFile()
{
  sqlite3_close(Db);
}

std::optional<QImage> CMbTilesFile::Tile(int z, int x, int y, std::string& problem)
{
  problem.clear();
  // Keys outside the zoom's grid are treated as missing tiles, with no problem text.
  if (z < 0 || z > MaxMapZoom || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
    return std::nullopt;
  Steps = ProgressCalls;
  CStatement select;
  if (sqlite3_prepare_v2(Db, "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3",
                         -1, &select.Handle, nullptr) != SQLITE_OK)
  {
    problem = "MBTiles: " + Message(Db);
    return std::nullopt;
  }
  sqlite3_bind_int(select.Handle, 1, z);
  sqlite3_bind_int(select.Handle, 2, x);
  // Example: at z 2 the top row y 0 is row 3 in the file.
  sqlite3_bind_int(select.Handle, 3, (1 << z) - 1 - y); // rows count from the south
  const int step = sqlite3_step(select.Handle);
  if (step == SQLITE_DONE)
    return std::nullopt;
  const std::string where = std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
  if (step != SQLITE_ROW)
  {
    problem = "MBTiles tile " + where + ": " + Message(Db);
    return std::nullopt;
  }
  const void* blob = sqlite3_column_blob(select.Handle, 0);
  const int bytes = sqlite3_column_bytes(select.Handle, 0);
  // A NULL or zero-length tile_data column ends up here.
  if (blob == nullptr || bytes <= 0)
  {
    problem = "MBTiles tile " + where + ": the tile is empty";
    return std::nullopt;
  }
  std::string reason;
  std::optional<QImage> image =
    DecodeMapTile(std::string_view(static_cast<const char*>(blob), std::size_t(bytes)), reason);
  if (!image)
    problem = "MBTiles tile " + where + ": " + reason;
  return image;
}

std::string FindMbTilesFile(const std::string& folder)
{
  std::vector<std::string> names;
  std::error_code error;
  // Any directory error ends the scan quietly, so an unreadable folder gives an empty name.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
  {
    const std::filesystem::path& path = it->path();
    if (path.extension() == ".mbtiles" && it->is_regular_file(error))
      names.push_back(path.string());
  }
  if (names.empty())
    return {};
  // All paths share the folder, so the smallest string is the first by name: a.mbtiles comes
  // before b.mbtiles.
  return *std::min_element(names.begin(), names.end());
}

CMbTilesSource::CMbTilesSource(const std::string& path)
{
  // A shared pointer lets the worker's set-up and maker lambdas each hold the file, keeping it
  // alive as long as the worker.
  std::shared_ptr<CMbTilesFile> file = CMbTilesFile::Open(path, OpenProblem);
  if (!OpenProblem.empty())
    OpenProblem = "MBTiles: " + OpenProblem;
  if (file == nullptr)
    return;
  // Copied before the worker gets the file, because from then on only the worker thread touches
  // it.
  AttributionText = file->Attribution();
  // Handed to the worker thread, which alone uses it from now on.
  Worker = std::make_unique<CMapTileWorker>(
    [file](std::string&) -> CMapTileMaker {
      return [file](const CMapTileKey& key) {
        CMapTileResult result;
        result.Image = file->Tile(key.Z, key.X, key.Y, result.Problem);
        return result;
      };
    },
    MbTilesMemoryTiles);
  // The callback captures this; the worker is a member and is destroyed along with the source.
  Worker->SetArrived([this] { TileArrived(); });
}

CMbTilesSource::~CMbTilesSource() = default;

std::optional<QImage> CMbTilesSource::Tile(const CMapTileSpot& spot)
{
  if (!Worker)
    return std::nullopt;
  return Worker->Tile({spot.Z, spot.X, spot.Y});
}

void CMbTilesSource::WaitForPending(std::chrono::milliseconds limit)
{
  if (Worker)
    Worker->WaitForPending(limit);
}

std::string CMbTilesSource::Problem() const
{
  // Once a worker exists, its problem is reported instead of the open problem.
  return Worker ? Worker->Problem() : OpenProblem;
}
