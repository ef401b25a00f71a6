// Offline raster tiles from an MBTiles file (an SQLite database with a
// "tiles" table, rows numbered from the south as in TMS), opened read-only.
// The file is outside input: every query is bounded in work and every tile in
// bytes (MaxMapTileBytes) and picture size, so a damaged file or a bad tile
// gives a problem text, never a crash or a hang. Tiles are read and decoded
// on a worker thread and kept in memory (MbTilesMemoryTiles, 256 KiB each).
#pragma once

#include "map/MapTileSource.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class CMapTileWorker;
struct sqlite3;

inline constexpr std::size_t MbTilesMemoryTiles = 128; // 32 MiB

// One open MBTiles file; one thread at a time.
class CMbTilesFile
{
public:
  // nullptr and the reason when it cannot be opened or holds no tiles table.
  static std::unique_ptr<CMbTilesFile> Open(const std::string& path, std::string& problem);
  ~CMbTilesFile();
  CMbTilesFile(const CMbTilesFile&) = delete;
  CMbTilesFile& operator=(const CMbTilesFile&) = delete;

  // The tile z x y of the XYZ scheme: nullopt with an empty problem when the
  // file has none, with the reason when it cannot be read or decoded.
  std::optional<QImage> Tile(int z, int x, int y, std::string& problem);
  // The metadata's attribution, as plain text; empty when none.
  const std::string& Attribution() const { return AttributionText; }

private:
  explicit CMbTilesFile(sqlite3* db) : Db(db) {}
  sqlite3* Db;
  std::string AttributionText;
  long long Steps = 0; // progress calls left for the running query
  static int Progress(void* self);
};

// The first *.mbtiles file of a folder, by name; empty when none.
std::string FindMbTilesFile(const std::string& folder);

class CMbTilesSource : public CMapTileSource
{
public:
  explicit CMbTilesSource(const std::string& path);
  ~CMbTilesSource() override;

  std::optional<QImage> Tile(const CMapTileSpot& spot) override;
  void WaitForPending(std::chrono::milliseconds limit) override;
  std::string Attribution() const override { return AttributionText; }
  std::string Problem() const override;

private:
  std::string OpenProblem;
  std::string AttributionText;
  std::unique_ptr<CMapTileWorker> Worker;
};
