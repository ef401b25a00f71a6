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
// metres. An SRTM or Copernicus tile's name gives its cell, so it is opened
// (checked through GDAL) only when a position in or beside its cell is asked
// for; should the file lie elsewhere, it is used where it lies, and every
// tile is then checked. Every other tile is checked when the folder is read,
// unless an earlier run checked the very same file (TileExtentCache.h): it
// then waits, where that check found it, until a position in one of its
// cells needs it, and is checked then. Failures are values:
// a height's Kind is None when no source has the position, Sea where a
// GTOPO30 tile holds its own NODATA value (-9999, or whatever its header
// names); files that cannot be used are listed by Skipped(), as is a folder
// that cannot be listed. The one exception is GTOPO30's: a malformed header number
// throws CTerrainHeaderError. How posts are read (see ETerrainReading) is
// chosen once, when the sources are made.
#pragma once

#include "terrain/FineTile.h"
#include "terrain/GTOPO30.h"
#include "terrain/Gtopo30Reader.h"
#include "terrain/SkippedTile.h"
#include "terrain/TerrainHeight.h"
#include "terrain/TileCache.h"
#include "terrain/TileExtentCache.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The fine tiles of one folder, as found (TerrainSources.cpp).
struct CFolderTiles;

// How tiles are read. PerRequest reads only the posts a height needs, and
// GTOPO30 through CGTOPO30 itself (the window's one height per request);
// Cached holds whole tiles in a CTileCache (many heights: vorlane-cli, paths).
enum class ETerrainReading
{
  PerRequest,
  Cached,
};

// What successive readers of one folder learnt of it (the window makes a
// reader per request): its fine tiles, each file's check and, once used, its
// open GDAL reader. A reader takes the folder as the last one left it while
// the folder itself is unchanged (same device, inode, modification and change
// times, older than FolderSettleSeconds when it was listed, as a change within
// one tick of the clock leaves the times as they were); else it lists the
// folder again, keeping each file's check while the name holds the same file
// unchanged (same device, inode, size and modification and change times).
// A tile is looked at again (stat) by each reader that uses it, so a file
// rewritten in place is seen at once where it is used. One thread only.
class CFineTileMemo
{
public:
  using CIdentity = CFileIdentity;

private:
  friend class CTerrainSources;
  std::string Directory;
  std::shared_ptr<CFolderTiles> Folder;
};

// A folder is listed again by every reader until its times are this old.
inline constexpr long long FolderSettleSeconds = 2; // seconds

// Whether a reader stamps the folder, so that FolderChanged() can tell: the
// stamp looks at every tile's file when the reader is made, which a folder
// of thousands of tiles makes slow.
enum class EFolderStamp
{
  Taken,
  NotTaken,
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
                           std::shared_ptr<CFineTileMemo> memo = nullptr,
                           EFolderStamp stamp = EFolderStamp::Taken);
  ~CTerrainSources();
  CTerrainSources(const CTerrainSources&) = delete;
  CTerrainSources& operator=(const CTerrainSources&) = delete;

  CTerrainHeight GetHeight(double latitude, double longitude);
  // Changes no result and reads no file: when the tile that would serve the
  // position first is in memory, asks for the posts GetHeight will read, so
  // that they arrive while the caller does other work; when that tile's rows
  // are read from its file, notes them for ReadAhead.
  void Prefetch(double latitude, double longitude);
  // Changes no result: reads at once the rows of uncompressed SRTM tiles that
  // Prefetch has asked for since the last call (up to 64 of them, from many
  // files in one batch), for the GetHeight calls that follow.
  void ReadAhead();

  // Files passed over, each once, with the reason: those found when the
  // folder was read, and any fine tile that failed to read later (which is
  // then no longer tried). Checks every SRTM tile not yet checked first,
  // which opens each: in a large folder, SkippedSoFar() is the one to ask.
  const std::vector<CSkippedTile>& Skipped() const;
  // The files passed over so far: those found when the folder was read, and
  // the SRTM tiles checked since, as positions needed them. Opens nothing.
  const std::vector<CSkippedTile>& SkippedSoFar() const { return SkippedTiles; }
  // True when the folder no longer holds what it held when these sources
  // were made: a tile's name came or went, or its file changed (size,
  // modification or change time, identity). Files that are no tiles do not
  // count. Lists the folder; reads no tile. Always true for sources made
  // without the stamp (EFolderStamp::NotTaken): they cannot tell.
  bool FolderChanged() const;

  // The usable fine tiles, finest first (a name decides between equals).
  // Checks every SRTM tile not yet checked first, as Skipped() does.
  const std::vector<CFineTileInfo>& FineTiles() const;
  // The usable fine tiles that may reach into the whole-degree cell of the
  // position (a few more than reach it), finest first; checks only the SRTM
  // tiles named for that cell and the cells around it.
  std::vector<const CFineTileInfo*> TilesNear(double latitude, double longitude);

private:
  // The folder listed, each fine tile checked or left for later.
  void ReadFolder(const CFolderListing& listing, ETerrainReading reading,
                  const CFolderTiles* before);
  // The tiles reaching into a whole-degree cell, or nullptr; the SRTM tiles
  // that may reach it are checked first. The last cell asked for is
  // remembered, as runs of points mostly stay in one.
  const std::vector<int>* TilesOfCell(int key);
  const std::vector<int>* CellTiles(int key, bool verify);
  // Checks a tile left for later; false when it cannot be used.
  bool Settle(int tile) const;
  // Checks every tile left for later.
  void SettleAll() const;
  // Looks again at the files of the cell's tiles (reused sources only), and
  // checks any that changed anew.
  void VerifyCell(int key);
  void Register(int tile) const;
  void Unregister(int tile) const;
  bool Usable(int tile) const;
  const CFineTileInfo& Info(int tile) const;
  void Fail(int tile, const std::string& reason) const;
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
  // The folder's fine tiles, shared with the memo when the window reads.
  std::shared_ptr<CFolderTiles> Folder;
  // Taken over from an earlier reader: each cell's files are looked at again.
  bool Reused = false;
  std::vector<int> VerifiedCells;
  int LastCellKey = -1;
  const std::vector<int>* LastCell = nullptr;
  // Both grow as tiles are checked, which asking for all of them does.
  mutable std::vector<CSkippedTile> SkippedTiles;
  mutable std::vector<CFineTileInfo> OrderedTiles; // FineTiles(), made when asked

  // Where the posts come from, chosen once: whole tiles in the cache, or
  // GDAL readers held open (with the memo) reading single posts.
  std::unique_ptr<CFinePostSource> FinePosts;
  std::unique_ptr<CGtopo30Heights> Gtopo;
  std::shared_ptr<const CGtopo30Catalogue> Catalogue;
  std::array<double, TileCount> Gtopo30PostAreas; // NaN until read
  int LastGtopo30Tile = -1;

  // The folder as it was read: whether it listed, and each name that could
  // be a tile with the file it named (when stamped).
  bool StampTaken = true;
  bool FolderListed = false;
  std::vector<std::pair<std::string, CFineTileMemo::CIdentity>> FolderStamp;
};
