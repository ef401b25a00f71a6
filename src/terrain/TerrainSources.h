// CTerrainSources: the terrain height at a position from every source in the
// terrain folder, finest first: SRTM, GeoTIFF and ASCII grid tiles,
// geographic or projected (see FineTile.h; a projected tile is asked at the
// position transformed into its system, ranked by its post area there), and
// the GTOPO30 tiles exactly as CGTOPO30 reads them, a tile no finer than the
// GTOPO30 tile covering the position (by its header's spacing) giving way to
// GTOPO30 there, unless GTOPO30 has no height for it. A fine tile's height is
// bilinear in the four posts around the position; a void or missing post
// among them hands the position on to the next tile, then to GTOPO30.
// Positions are degrees (WGS84, north and east positive); heights whole
// metres. Failures are values: a height's Kind is None when no source has
// the position, Sea where a GTOPO30 tile holds its own NODATA value (-9999,
// or whatever its header names); files that cannot be used are listed by
// Skipped(), as is a folder that cannot be listed. The one exception is GTOPO30's: a malformed header number
// throws CTerrainHeaderError. How posts are read (see ETerrainReading) is
// chosen once, when the sources are made.
#pragma once

#include "terrain/FineTile.h"
#include "terrain/GTOPO30.h"
#include "terrain/Gtopo30Reader.h"
#include "terrain/SkippedTile.h"
#include "terrain/TerrainHeight.h"
#include "terrain/TileCache.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// How tiles are read. PerRequest reads only the posts a height needs, and
// GTOPO30 through CGTOPO30 itself (the window's one height per request);
// Cached holds whole tiles in a CTileCache (many heights: vorlane-cli, paths).
enum class ETerrainReading
{
  PerRequest,
  Cached,
};

// What successive readers of one folder learnt of its fine tiles (the
// window makes a reader per request): each file's check and, once used, its
// open GDAL reader, kept while the name holds the same file unchanged (same
// device, inode, size and modification and change times). Every reader still
// lists the folder and looks at each file, so tiles that come, go or change
// are seen at once; only the GDAL work is not redone. One thread only.
class CFineTileMemo
{
public:
  // A file as stat() tells it apart from another, or from itself changed.
  struct CIdentity
  {
    unsigned long long Device = 0, Inode = 0;
    long long Size = 0, ModifiedSec = 0, ModifiedNsec = 0, ChangedSec = 0, ChangedNsec = 0;
    bool operator==(const CIdentity&) const = default;
  };

private:
  friend class CTerrainSources;
  friend class CFineTileReaders;
  struct CEntry
  {
    CIdentity Identity;
    std::vector<CIdentity> Sidecars; // an ASCII grid's .prj names, as stamped
    bool Usable = false;
    CFineTileInfo Info;
    std::string Reason;
    std::shared_ptr<CFineTileReader> Reader;
  };
  std::string Directory;
  std::unordered_map<std::string, CEntry> Entries;
};

// How a fine tile's posts are read (TerrainSources.cpp).
class CFinePostSource;

class CTerrainSources
{
public:
  // A memo, given with PerRequest reading, spares the GDAL work of checking
  // and opening the folder's unchanged fine tiles again.
  explicit CTerrainSources(const std::string& directory,
                           ETerrainReading reading = ETerrainReading::Cached,
                           std::shared_ptr<CTileCache> cache = nullptr,
                           std::shared_ptr<CFineTileMemo> memo = nullptr);
  ~CTerrainSources();
  CTerrainSources(const CTerrainSources&) = delete;
  CTerrainSources& operator=(const CTerrainSources&) = delete;

  CTerrainHeight GetHeight(double latitude, double longitude);
  // Changes no result and reads no file: when the tile that would serve the
  // position first is in memory, asks for the posts GetHeight will read, so
  // that they arrive while the caller does other work.
  void Prefetch(double latitude, double longitude);

  // Files passed over, each once, with the reason: those found when the
  // folder was read, and any fine tile that failed to read later (which is
  // then no longer tried).
  const std::vector<CSkippedTile>& Skipped() const { return SkippedTiles; }
  // True when the folder no longer holds what it held when these sources
  // were made: a tile's name came or went, or its file changed (size,
  // modification or change time, identity). Files that are no tiles do not
  // count. Lists the folder; reads no tile.
  bool FolderChanged() const;

  // The usable fine tiles, finest first.
  const std::vector<CFineTileInfo>& FineTiles() const { return Tiles; }

private:
  // The tiles reaching into a whole-degree cell, or nullptr; the last cell
  // asked for is remembered, as runs of points mostly stay in one.
  const std::vector<int>* TilesOfCell(int key);
  bool FineHeight(int tile, double latitude, double longitude, bool beyondLastPost,
                  CTerrainHeight& result);
  // The post at (row, col) of tile's lattice, past its own last post, from
  // any other tile on the same grid; false when none has it. NaN for a void.
  bool LatticePost(int tile, long row, long col, float& value);
  // A post of the tile; false (and the tile dropped) when it cannot be read.
  bool Post(int tile, int row, int col, float& value);
  void DropTile(int tile, const std::string& reason);
  CTerrainHeight Gtopo30Height(double latitude, double longitude);
  // The first height among the cell's tiles that are finer than GTOPO30 at
  // the position (finer true) or not (false).
  bool FineHeightAmong(const std::vector<int>& cell, double latitude, double longitude, bool finer,
                       double gtopo30PostArea, CTerrainHeight& result);
  // One post's area of the GTOPO30 tile covering the position, square
  // degrees; infinite where none does or its header does not read.
  double Gtopo30PostArea(double latitude, double longitude);

  std::string Directory;
  std::shared_ptr<CTileCache> Cache;
  std::vector<CFineTileInfo> Tiles;
  std::vector<bool> Dropped;
  // Tiles by the whole-degree cell they reach into, finest first.
  std::unordered_map<int, std::vector<int>> Cells; // made once, never changed
  int LastCellKey = -1;
  const std::vector<int>* LastCell = nullptr;
  std::vector<CSkippedTile> SkippedTiles;

  // Where the posts come from, chosen once: whole tiles in the cache, or
  // GDAL readers held open (with the memo) reading single posts.
  std::unique_ptr<CFinePostSource> FinePosts;
  std::unique_ptr<CGtopo30Heights> Gtopo;
  std::shared_ptr<const CGtopo30Catalogue> Catalogue;
  std::array<double, TileCount> Gtopo30PostAreas; // NaN until read
  int LastGtopo30Tile = -1;

  // The folder as it was read: whether it listed, and each name that could
  // be a tile with the file it named.
  bool FolderListed = false;
  std::vector<std::pair<std::string, CFineTileMemo::CIdentity>> FolderStamp;
};
