#include "terrain/TerrainSources.h"

#include "terrain/GridInterpolation.h"
#include "terrain/TileFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <list>
#include <time.h>

#include <dirent.h>
#include <sys/stat.h>

namespace
{

constexpr double PoleLatitude = 90.0;  // degrees
constexpr double HalfTurn = 180.0;     // degrees
constexpr int CellsPerTurn = 360;      // whole-degree cells along a parallel
// A position within this fraction of a post spacing of a post counts as on it,
// so that rounding never makes a far post needed (or a tile miss its edge).
constexpr double PostSnap = 1e-9;
// Two tiles share a grid when their spacings and post positions agree to
// this fraction of a spacing.
constexpr double GridMatch = 1e-6;
// A float tile can hold any value; one beyond this counts as void, and no
// height this far from sea level exists.
constexpr double MaxPlausibleMetres = 100000.0;

int CellKey(int latCell, int lonCell)
{
  return (latCell + static_cast<int>(PoleLatitude)) * CellsPerTurn + lonCell +
         static_cast<int>(HalfTurn);
}

// The cell of a position on the globe: whole degrees south-west of it, the
// north pole and the date line folded into the last row and column.
int CellOf(double latitude, double longitude)
{
  const int lat = std::clamp(static_cast<int>(std::floor(latitude)),
                             -static_cast<int>(PoleLatitude), static_cast<int>(PoleLatitude) - 1);
  const int lon = std::clamp(static_cast<int>(std::floor(longitude)),
                             -static_cast<int>(HalfTurn), static_cast<int>(HalfTurn) - 1);
  return CellKey(lat, lon);
}

// Splits x (in post spacings) into a whole post and a fraction in [0, 1).
void SplitPosts(double x, long& whole, double& fraction)
{
  double base = std::floor(x);
  double rest = x - base;
  if (rest > 1.0 - PostSnap)
  {
    base += 1.0;
    rest = 0.0;
  }
  else if (rest < PostSnap)
    rest = 0.0;
  whole = static_cast<long>(base);
  fraction = rest;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Every name in the folder that could be a tile's, with the file it names
// (a zero identity where it names none), by name. A folder that did not list
// is looked at through the GTOPO30 names, the only ones a reading finds there.
std::vector<std::pair<std::string, CFineTileMemo::CIdentity>> StampFolder(
  const std::string& directory, const CFolderListing& listing)
{
  std::vector<std::pair<std::string, CFineTileMemo::CIdentity>> stamp;
  auto add = [&](const std::string& name, int folderFd, const std::string& path) {
    struct stat info;
    const bool found = folderFd >= 0 ? ::fstatat(folderFd, name.c_str(), &info, 0) == 0
                                     : ::stat(path.c_str(), &info) == 0;
    stamp.emplace_back(name, found ? FileIdentityOf(info) : CFineTileMemo::CIdentity{});
  };
  if (listing.Listed)
  {
    for (const CFolderEntry& entry : listing.Entries)
      if (IsAnyFineTileName(entry.Name) || EndsWithNoCase(entry.Name, ".hdr") ||
          EndsWithNoCase(entry.Name, ".dem") || EndsWithNoCase(entry.Name, ".prj"))
        add(entry.Name, listing.FolderFd, std::string());
  }
  else
    for (const CTileInfo& tile : TileCatalogue)
      for (const char* extension : {".HDR", ".DEM", ".hdr", ".dem"})
      {
        std::string name = std::string(tile.Name) + extension;
        if (extension[1] == 'h' || extension[1] == 'd')
          std::transform(name.begin(), name.end(), name.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        add(name, -1, directory + "/" + name);
      }
  std::sort(stamp.begin(), stamp.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return stamp;
}

// A position in post spacings from a tile's first post: x east, y south.
struct CPostSpacings
{
  double X;
  double Y;
};
CPostSpacings PostSpacings(const CFineTileInfo& t, double latitude, double longitude)
{
  return {(longitude - t.Lon0) / t.DLon, (t.Lat0 - latitude) / t.DLat};
}

// A post's place in its tile's own coordinates: longitude and latitude for
// a geographic tile, the projected system's x and y for a projected one.
double GridSpacingX(const CFineTileInfo& t) { return t.Projection ? t.GridDX : t.DLon; }
double GridSpacingY(const CFineTileInfo& t) { return t.Projection ? t.GridDY : t.DLat; }
double GridPostX(const CFineTileInfo& t, long col)
{
  return (t.Projection ? t.GridX0 : t.Lon0) + static_cast<double>(col) * GridSpacingX(t);
}
double GridPostY(const CFineTileInfo& t, long row)
{
  return (t.Projection ? t.GridY0 : t.Lat0) - static_cast<double>(row) * GridSpacingY(t);
}

// A position in post spacings from the tile's first post; false when it
// does not transform into the tile's system.
bool TilePostSpacings(const CFineTileInfo& t, double latitude, double longitude,
                      CPostSpacings& at)
{
  if (t.Projection == nullptr)
  {
    at = PostSpacings(t, latitude, longitude);
    return true;
  }
  double x = 0.0;
  double y = 0.0;
  if (!t.Projection->ToGrid(latitude, longitude, x, y))
    return false;
  at = {(x - t.GridX0) / t.GridDX, (t.GridY0 - y) / t.GridDY};
  return true;
}

// Both tiles' posts on one lattice: the same system and spacings (the
// offsets are checked post by post).
bool SameGrid(const CFineTileInfo& a, const CFineTileInfo& b)
{
  if ((a.Projection == nullptr) != (b.Projection == nullptr))
    return false;
  if (a.Projection != nullptr && a.Projection->System() != b.Projection->System())
    return false;
  return std::fabs(GridSpacingY(a) - GridSpacingY(b)) <= GridMatch * GridSpacingY(a) &&
         std::fabs(GridSpacingX(a) - GridSpacingX(b)) <= GridMatch * GridSpacingX(a);
}

} // namespace

// The fine tiles of one folder: one per name that could be a fine tile, in
// name order, each checked when the folder was read or left for later (an
// SRTM tile, whose name gives its cell).
struct CFolderTiles
{
  enum class EState
  {
    Pending, // not yet checked
    Usable,
    Failed,
  };
  struct CTile
  {
    std::string Name;
    EState State = EState::Pending;
    CFineTileInfo Info; // Usable: as checked
    std::string Reason; // Failed
    bool Stamped = false; // Identity known
    CFineTileMemo::CIdentity Identity;
    std::vector<CFineTileMemo::CIdentity> Sidecars; // an ASCII grid's .prj names
    std::shared_ptr<CFineTileReader> Reader;        // the window's, once used
    std::vector<int> Cells;                         // where it is registered
    // Pending: Info is what an earlier run's check found, which says
    // where the tile lies and nothing more.
    bool Remembered = false;
  };

  std::string Directory;
  bool Listed = false;
  std::string UnlistedReason;
  // The folder's own file when it was listed, and when that was; Settled
  // when a later change must show in its times.
  CFineTileMemo::CIdentity FolderIdentity;
  bool Settled = false;
  // Names that look like elevation data in a form not read, name order.
  std::vector<CSkippedTile> NotRead;
  std::vector<CTile> Tiles;
  // Usable tiles by the whole-degree cell they reach into, finest first.
  std::unordered_map<int, std::vector<int>> Cells;
  // Tiles left for later by the cell their name gives, and remembered ones
  // by each cell an earlier check found them reaching into.
  std::unordered_map<int, std::vector<int>> PendingByName;
  std::unordered_map<int, std::vector<int>> PendingByExtent;
  std::size_t PendingCount = 0;
  // The checks of the tiles whose names give no cell, kept between runs;
  // nullptr when the folder has none.
  std::shared_ptr<CTileExtentCache> Extents;
  std::shared_ptr<const CGtopo30Catalogue> Catalogue;
  // NotRead and the failed tiles in name order, as each reader starts with
  // them; made again after a tile fails or changes.
  std::vector<CSkippedTile> Passed;
  bool PassedKnown = false;
};

namespace
{

// The cell a tile's name gives (N36W085: 36, -85), or -1 for a name that
// gives none.
int NameCell(const std::string& name)
{
  int lat = 0;
  int lon = 0;
  return TileNameCell(name, lat, lon) ? CellKey(lat, lon) : -1;
}

// Posts a side of the two SRTM tile sizes; a file of another size is
// checked at once, so that it is named when the folder is read.
constexpr long long SrtmThreeSecondBytes = 1201LL * 1201 * 2;
constexpr long long SrtmOneSecondBytes = 3601LL * 3601 * 2;

// Whole-degree cells a tile is registered in: those it reaches into, up to
// one spacing past its last post (where its neighbour's posts take over).
std::vector<int> CellsOf(const CFineTileInfo& t)
{
  const double south = t.Lat0 - t.Rows * t.DLat;
  const double east = t.Lon0 + t.Cols * t.DLon;
  const int latFirst = std::max(static_cast<int>(std::floor(south)), -static_cast<int>(PoleLatitude));
  const int latLast = std::min(static_cast<int>(std::floor(t.Lat0)), static_cast<int>(PoleLatitude) - 1);
  const int lonFirst = std::max(static_cast<int>(std::floor(t.Lon0)), -static_cast<int>(HalfTurn));
  const int lonLast = std::min(static_cast<int>(std::floor(east)), static_cast<int>(HalfTurn) - 1);
  std::vector<int> cells;
  for (int lat = latFirst; lat <= latLast; ++lat)
    for (int lon = lonFirst; lon <= lonLast; ++lon)
      cells.push_back(CellKey(lat, lon));
  return cells;
}

// The cell keys around key (itself included), clipped to the globe.
std::vector<int> CellsAround(int key)
{
  const int lat = key / CellsPerTurn - static_cast<int>(PoleLatitude);
  const int lon = key % CellsPerTurn - static_cast<int>(HalfTurn);
  std::vector<int> around;
  for (int a = lat - 1; a <= lat + 1; ++a)
    for (int o = lon - 1; o <= lon + 1; ++o)
      if (a >= -static_cast<int>(PoleLatitude) && a < static_cast<int>(PoleLatitude) &&
          o >= -static_cast<int>(HalfTurn) && o < static_cast<int>(HalfTurn))
        around.push_back(CellKey(a, o));
  return around;
}

bool StatIdentity(const std::string& path, CFineTileMemo::CIdentity& identity)
{
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return false;
  identity = FileIdentityOf(info);
  return true;
}

// An ASCII grid's .prj names as they stand (zero where none).
std::vector<CFineTileMemo::CIdentity> SidecarIdentities(const std::string& directory,
                                                        const std::string& name)
{
  std::vector<CFineTileMemo::CIdentity> sidecars;
  if (IsAsciiGridName(name))
    for (const std::string& prj : AsciiGridPrjNames(name))
    {
      CFineTileMemo::CIdentity identity;
      StatIdentity(directory + "/" + prj, identity);
      sidecars.push_back(identity);
    }
  return sidecars;
}

// The folder's own file; false when it cannot be looked at.
bool FolderIdentityOf(const std::string& directory, CFineTileMemo::CIdentity& identity)
{
  return StatIdentity(directory, identity);
}

// True when a change to the folder after now must change its times: they
// are older than the clock's coarsest tick allows.
bool FolderTimesSettled(const CFineTileMemo::CIdentity& identity)
{
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
    return false;
  const long long latest = std::max(identity.ModifiedSec, identity.ChangedSec);
  return latest + FolderSettleSeconds < static_cast<long long>(now.tv_sec);
}

// A usable tile's check as the cache keeps it.
CRememberedTile RememberedOf(const CFolderTiles::CTile& t)
{
  CRememberedTile remembered;
  remembered.Name = t.Name;
  remembered.Identity = t.Identity;
  remembered.Sidecars = t.Sidecars;
  remembered.Info = t.Info;
  remembered.Info.Path.clear();
  remembered.Info.Projection.reset();
  if (!remembered.Info.HasNoData)
    remembered.Info.NoData = 0.0;
  if (t.Info.Projection != nullptr)
    remembered.System = t.Info.Projection->System();
  return remembered;
}

} // namespace

// How a fine tile's posts are read. A source that holds a tile whole in
// memory says so through InHand, and its posts are then read in place.
class CFinePostSource
{
public:
  virtual ~CFinePostSource() = default;
  // False when the tile's posts cannot be read; NaN for a void.
  virtual bool Post(int tile, int row, int col, float& value) = 0;
  // The tile failed or changed: let go of it.
  virtual void Forget(int tile) = 0;
  // Changes no result: row of tile is about to be asked for, so a source
  // that reads rows from files may read it with others at ReadAsked.
  virtual void Ask(int /*tile*/, int /*row*/) {}
  virtual void ReadAsked() {}

  const CFinePosts* InHand(int tile) const { return tile == HeldTile ? HeldPosts : nullptr; }

protected:
  int HeldTile = -1;
  const CFinePosts* HeldPosts = nullptr;
};

namespace
{

// A fine tile's posts in memory, voids as NaN.
class CPostGrid : public CCachedTile
{
public:
  std::size_t Bytes() const override { return Posts.Bytes(); }
  CFinePosts Posts;
};

// Tiles kept in the cache (many heights). An uncompressed SRTM tile is read
// two rows at a time (the rows of a position's four posts) until it has been
// asked for so many that reading it whole costs less; every other tile is
// read whole at once. Rows read lately are kept apart from the whole tiles,
// in slots picked by tile and row: random points over many tiles cost one
// read each, and points near those before (a track, a profile) none.
class CCachedFineTiles final : public CFinePostSource
{
public:
  CCachedFineTiles(const CFolderTiles& folder, std::shared_ptr<CTileCache> cache)
    : Folder(folder), Cache(std::move(cache)), RowReads(folder.Tiles.size(), 0),
      Files(folder.Tiles.size()), MaxOpenFiles(HeldOpenFileCount()), Slots(RowSlotCount),
      Kinds(folder.Tiles.size(), ETileKind::Unknown),
      MaxAsked(std::min(CBatchedReads::MaxInFlight, MaxOpenFiles))
  {
    Asked.reserve(MaxAsked);
    Batch.reserve(MaxAsked);
  }

  void Ask(int tile, int row) override
  {
    if (HeldTile == tile || Asked.size() >= MaxAsked || !ReadsRows(tile))
      return;
    const CFineTileInfo& t = Folder.Tiles[tile].Info;
    if (row < 0 || row >= t.Rows)
      return;
    const int count = std::min(PostRows, t.Rows - row);
    const std::size_t at = SlotOf(tile, row);
    CRowSlot& slot = Slots[at];
    if (slot.Asked || (slot.Tile == tile && slot.FirstRow == row && slot.Count == count))
      return; // the first asker keeps a slot two positions want
    slot.Asked = true;
    Asked.push_back({tile, row, count, at});
  }

  void ReadAsked() override
  {
    if (Asked.empty())
      return;
    // Opening may close the files used longest ago, but never one of this
    // batch: it holds no more files than are kept open.
    Batch.clear();
    for (const CAskedRows& asked : Asked)
    {
      CRowSlot& slot = Slots[asked.Slot];
      slot.Tile = -1;
      const CRawSrtmFile* file = OpenFile(asked.Tile);
      CBatchedRead read;
      if (file != nullptr && file->BatchRawRows(asked.Row, asked.Count, slot.Bytes, read))
        Batch.push_back(read);
      else
        Batch.push_back({}); // not read: the position reads it itself, and fails as it would have
    }
    Reader.Run(Batch);
    for (std::size_t i = 0; i < Asked.size(); ++i)
    {
      const CAskedRows& asked = Asked[i];
      CRowSlot& slot = Slots[asked.Slot];
      slot.Asked = false;
      if (!Batch[i].Done)
        continue;
      slot.Tile = asked.Tile;
      slot.FirstRow = asked.Row;
      slot.Count = asked.Count;
      slot.Posts = CRawSrtmPosts(Folder.Tiles[asked.Tile].Info);
    }
    Asked.clear();
    Rows = nullptr; // its slot may hold other rows now
  }

  bool Post(int tile, int row, int col, float& value) override
  {
    const CFineTileInfo& t = Folder.Tiles[tile].Info;
    const auto cols = static_cast<std::size_t>(t.Cols);
    if (Rows != nullptr && Rows->Tile == tile && row >= Rows->FirstRow && row < Rows->FirstRow + Rows->Count)
    {
      value = Rows->Posts.At(Rows->Bytes.data(),
                             static_cast<std::size_t>(row - Rows->FirstRow) * cols + static_cast<std::size_t>(col));
      return true;
    }
    if (HeldTile != tile)
    {
      const std::string key = "GDAL:" + t.Path;
      auto grid = std::static_pointer_cast<const CPostGrid>(Cache->Find(key));
      if (grid == nullptr && Kinds[static_cast<std::size_t>(tile)] == ETileKind::RowsReadWhole)
        Kinds[static_cast<std::size_t>(tile)] = ETileKind::Rows; // the cache let go of it
      if (grid == nullptr && ReadsRows(tile))
        return RowsPost(tile, row, col, value);
      if (grid == nullptr)
      {
        auto loaded = std::make_shared<CPostGrid>();
        if (!ReadWholeFineTile(t, loaded->Posts))
          return false;
        grid = loaded;
        Cache->Insert(key, grid);
        if (Kinds[static_cast<std::size_t>(tile)] == ETileKind::Rows)
          Kinds[static_cast<std::size_t>(tile)] = ETileKind::RowsReadWhole;
        // Should the cache let go of it, rows are read again for a while.
        RowReads[static_cast<std::size_t>(tile)] = 0;
      }
      // The tile read last is held, so a run of nearby points needs no
      // cache look-up.
      HeldGrid = std::move(grid);
      HeldTile = tile;
      HeldPosts = &HeldGrid->Posts;
    }
    value = HeldPosts->At(static_cast<std::size_t>(row) * cols + static_cast<std::size_t>(col));
    return true;
  }

  void Forget(int tile) override
  {
    if (HeldTile == tile)
    {
      HeldTile = -1;
      HeldPosts = nullptr;
      HeldGrid.reset();
    }
    for (CRowSlot& slot : Slots)
      if (slot.Tile == tile)
        slot.Tile = -1;
    Rows = nullptr;
    Kinds[static_cast<std::size_t>(tile)] = ETileKind::Unknown;
    Close(tile);
  }

private:
  // Row pairs kept: 2048 slots hold 10 MiB of 3 arc-second rows, 30 MiB of
  // 1 arc-second ones, beside the cache's bound.
  static constexpr std::size_t RowSlotCount = 2048;
  static constexpr int PostRows = 2; // rows read at a time

  struct CRowSlot
  {
    int Tile = -1;
    int FirstRow = 0;
    int Count = 0;
    bool Asked = false; // to be read at the next ReadAsked
    CRawSrtmPosts Posts{CFineTileInfo{}};
    std::vector<unsigned char> Bytes;
  };

  struct CAskedRows
  {
    int Tile = 0;
    int Row = 0;
    int Count = 0;
    std::size_t Slot = 0;
  };

  // Whether a tile's posts come from rows read from its file, learnt once:
  // the name test costs more than the read it decides on.
  enum class ETileKind : unsigned char
  {
    Unknown,
    Rows,          // a raw SRTM file
    RowsReadWhole, // the same, since read whole into the cache: no rows asked for
    Whole,         // every other tile
  };
  // Rows are read while a raw tile has had fewer row reads than a whole read
  // is worth (the count starts again once the cache lets go of it).
  bool ReadsRows(int tile)
  {
    ETileKind& kind = Kinds[static_cast<std::size_t>(tile)];
    const CFineTileInfo& t = Folder.Tiles[tile].Info;
    if (kind == ETileKind::Unknown)
      kind = IsRawSrtmTile(t) ? ETileKind::Rows : ETileKind::Whole;
    return kind == ETileKind::Rows && RowReads[static_cast<std::size_t>(tile)] < WholeAfterRowReads(t);
  }

  std::size_t SlotOf(int tile, int row) const
  {
    return (static_cast<std::size_t>(tile) * 0x9E3779B1u + static_cast<std::size_t>(row)) % Slots.size();
  }

  // Rows read from a tile before it is read whole: a whole read costs about
  // as much as this many reads of two rows.
  static int WholeAfterRowReads(const CFineTileInfo& t)
  {
    constexpr int PostsPerRowRead = 512;
    return std::max(1, static_cast<int>(static_cast<long long>(t.Rows) * t.Cols / PostsPerRowRead));
  }

  bool RowsPost(int tile, int row, int col, float& value)
  {
    const CFineTileInfo& t = Folder.Tiles[tile].Info;
    ++RowReads[static_cast<std::size_t>(tile)];
    const int count = std::min(PostRows, t.Rows - row);
    CRowSlot& slot = Slots[SlotOf(tile, row)];
    if (slot.Tile != tile || slot.FirstRow != row || slot.Count != count)
    {
      slot.Tile = -1;
      const CRawSrtmFile* file = OpenFile(tile);
      if (file == nullptr || !file->ReadRawRows(row, count, slot.Bytes))
        return false;
      slot.Tile = tile;
      slot.FirstRow = row;
      slot.Count = count;
      slot.Posts = CRawSrtmPosts(t);
    }
    Rows = &slot;
    value = slot.Posts.At(slot.Bytes.data(), static_cast<std::size_t>(col));
    return true;
  }

  // The tile's file, kept open among those used last; nullptr when it
  // cannot be opened as the tile it was checked to be.
  const CRawSrtmFile* OpenFile(int tile)
  {
    COpenFile& open = Files[static_cast<std::size_t>(tile)];
    if (open.File != nullptr)
    {
      Used.splice(Used.begin(), Used, open.Place);
      return open.File.get();
    }
    auto opened = std::make_unique<CRawSrtmFile>(Folder.Tiles[tile].Info);
    if (!opened->IsOpen())
      return nullptr;
    if (Used.size() >= MaxOpenFiles)
      Close(Used.back());
    Used.push_front(tile);
    open = {std::move(opened), Used.begin()};
    return open.File.get();
  }

  void Close(int tile)
  {
    COpenFile& open = Files[static_cast<std::size_t>(tile)];
    if (open.File == nullptr)
      return;
    Used.erase(open.Place);
    open = {};
  }

  struct COpenFile
  {
    std::unique_ptr<CRawSrtmFile> File;
    std::list<int>::iterator Place; // in Used
  };

  const CFolderTiles& Folder;
  std::shared_ptr<CTileCache> Cache;
  std::shared_ptr<const CPostGrid> HeldGrid;
  std::vector<int> RowReads; // by tile
  std::vector<COpenFile> Files; // by tile
  std::list<int> Used;          // open tiles, the one used last first
  std::size_t MaxOpenFiles;
  std::vector<CRowSlot> Slots;
  const CRowSlot* Rows = nullptr; // the slot read last
  std::vector<ETileKind> Kinds; // by tile
  // Rows asked for since the last ReadAsked, and their reads.
  std::size_t MaxAsked;
  std::vector<CAskedRows> Asked;
  std::vector<CBatchedRead> Batch;
  CBatchedReads Reader;
};

// Tiles held open by GDAL, each post read as asked (the window's one height
// per request); a tile's reader stays with the folder's tiles, for later
// requests while the file is unchanged.
class CFineTileReaders final : public CFinePostSource
{
public:
  explicit CFineTileReaders(CFolderTiles& folder) : Folder(folder) {}

  bool Post(int tile, int row, int col, float& value) override
  {
    CFolderTiles::CTile& t = Folder.Tiles[tile];
    if (t.Reader == nullptr)
      t.Reader = std::make_shared<CFineTileReader>(t.Info);
    return t.Reader->IsOpen() && t.Reader->ReadPost(row, col, value);
  }

  void Forget(int tile) override { Folder.Tiles[tile].Reader.reset(); }

private:
  CFolderTiles& Folder;
};

} // namespace

CTerrainSources::CTerrainSources(const std::string& directory, ETerrainReading reading,
                                 std::shared_ptr<CTileCache> cache,
                                 std::shared_ptr<CFineTileMemo> memo, EFolderStamp stamp)
  : Directory(directory),
    Cache(cache != nullptr ? std::move(cache) : std::make_shared<CTileCache>()),
    StampTaken(stamp == EFolderStamp::Taken)
{
  const bool perRequest = reading == ETerrainReading::PerRequest;
  const std::shared_ptr<CFineTileMemo> fineMemo = perRequest ? std::move(memo) : nullptr;
  if (fineMemo != nullptr && fineMemo->Directory != directory)
  {
    fineMemo->Folder.reset();
    fineMemo->Directory = directory;
  }
  // The window's folder as the last request left it, while its times say
  // nothing changed in it.
  CFineTileMemo::CIdentity folderNow;
  const bool folderSeen = FolderIdentityOf(directory, folderNow);
  if (fineMemo != nullptr && fineMemo->Folder != nullptr && !StampTaken && folderSeen &&
      fineMemo->Folder->Settled && fineMemo->Folder->FolderIdentity == folderNow)
  {
    Folder = fineMemo->Folder;
    Reused = true;
  }
  else
  {
    // One listing serves the fine tiles and the GTOPO30 catalogue.
    const CFolderListing listing = ListFolder(directory);
    FolderListed = listing.Listed;
    if (StampTaken)
      FolderStamp = StampFolder(directory, listing);
    ReadFolder(listing, reading, fineMemo != nullptr ? fineMemo->Folder.get() : nullptr);
    Folder->FolderIdentity = folderNow;
    Folder->Settled = folderSeen && FolderTimesSettled(folderNow);
    if (fineMemo != nullptr)
      fineMemo->Folder = Folder;
  }
  FolderListed = Folder->Listed;

  // Said once, like a tile passed over: only GTOPO30 tiles, looked for by
  // name, can be found in it. Then what is known of the names, in order.
  if (!Folder->Listed)
    SkippedTiles.push_back({directory, Folder->UnlistedReason});
  if (!Folder->PassedKnown)
  {
    std::vector<CSkippedTile>& named = Folder->Passed;
    named = Folder->NotRead;
    for (const CFolderTiles::CTile& tile : Folder->Tiles)
      if (tile.State == CFolderTiles::EState::Failed)
        named.push_back({tile.Name, tile.Reason});
    std::stable_sort(named.begin(), named.end(),
                     [](const CSkippedTile& a, const CSkippedTile& b) { return a.File < b.File; });
    Folder->PassedKnown = true;
  }
  SkippedTiles.insert(SkippedTiles.end(), Folder->Passed.begin(), Folder->Passed.end());

  // The one choice of how posts are read.
  Catalogue = Folder->Catalogue;
  Gtopo30PostAreas.fill(std::numeric_limits<double>::quiet_NaN());
  if (perRequest)
  {
    FinePosts = std::make_unique<CFineTileReaders>(*Folder);
    Gtopo = std::make_unique<TGtopo30Reader<CGridFileReads>>(Catalogue, CGridFileReads());
    // The window reports the fine tiles it passes over, not GTOPO30's.
  }
  else
  {
    FinePosts = std::make_unique<CCachedFineTiles>(*Folder, Cache);
    Gtopo = std::make_unique<TGtopo30Reader<CGridInCache>>(Catalogue, CGridInCache(Cache));
    SkippedTiles.insert(SkippedTiles.end(), Catalogue->Skipped().begin(),
                        Catalogue->Skipped().end());
  }
}

void CTerrainSources::ReadFolder(const CFolderListing& listing, ETerrainReading reading,
                                 const CFolderTiles* before)
{
  Folder = std::make_shared<CFolderTiles>();
  CFolderTiles& folder = *Folder;
  folder.Directory = Directory;
  folder.Listed = listing.Listed;
  if (!listing.Listed)
    folder.UnlistedReason = UnlistedFolderReason(listing);
  // The window's reading looks at each file now, to keep what it learnt of
  // unchanged ones and to name a misshapen SRTM file at once.
  const bool lookAtFiles = reading == ETerrainReading::PerRequest;
  std::vector<const CFolderEntry*> entries;
  entries.reserve(listing.Entries.size());
  for (const CFolderEntry& entry : listing.Entries)
    entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(),
            [](const CFolderEntry* a, const CFolderEntry* b) { return a->Name < b->Name; });
  const auto earlier = [before](const std::string& name) -> const CFolderTiles::CTile* {
    if (before == nullptr)
      return nullptr;
    const auto found = std::lower_bound(
      before->Tiles.begin(), before->Tiles.end(), name,
      [](const CFolderTiles::CTile& tile, const std::string& key) { return tile.Name < key; });
    return found != before->Tiles.end() && found->Name == name ? &*found : nullptr;
  };
  std::vector<int> checkNow;
  for (const CFolderEntry* entry : entries)
  {
    const std::string& name = entry->Name;
    if (std::string why = UnreadElevationReason(name); !why.empty())
      folder.NotRead.push_back({name, std::move(why)});
    if (!IsAnyFineTileName(name))
      continue;
    const int index = static_cast<int>(folder.Tiles.size());
    folder.Tiles.emplace_back();
    CFolderTiles::CTile& tile = folder.Tiles.back();
    tile.Name = name;
    struct stat info{};
    if (lookAtFiles && ::fstatat(listing.FolderFd, name.c_str(), &info, 0) == 0)
    {
      tile.Stamped = true;
      tile.Identity = FileIdentityOf(info);
      tile.Sidecars = SidecarIdentities(Directory, name);
      // An unchanged file's check is taken from the last reading, not made again.
      if (const CFolderTiles::CTile* old = earlier(name);
          old != nullptr && old->Stamped && old->Identity == tile.Identity &&
          old->Sidecars == tile.Sidecars && old->State != CFolderTiles::EState::Pending)
      {
        tile.State = old->State;
        tile.Info = old->Info;
        tile.Reason = old->Reason;
        tile.Reader = old->Reader;
        continue;
      }
    }
    // An SRTM or Copernicus tile waits until a position needs its cell,
    // unless the listing or (SRTM) the file's size says already that it
    // cannot be one.
    const int named = NameCell(name);
    bool waits = named >= 0 && (entry->Type == DT_REG || entry->Type == DT_LNK ||
                                entry->Type == DT_UNKNOWN);
    if (waits && lookAtFiles)
      waits = tile.Stamped && S_ISREG(info.st_mode) &&
              (!IsSrtmTileName(name) || EndsWithNoCase(name, ".zip") ||
               info.st_size == SrtmThreeSecondBytes || info.st_size == SrtmOneSecondBytes);
    if (waits)
    {
      folder.PendingByName[named].push_back(index);
      ++folder.PendingCount;
    }
    else
      checkNow.push_back(index);
  }
  // A tile whose name gives no cell is checked now, unless an earlier run
  // checked the very same file: it then waits, where that check found it,
  // until a position needs one of its cells.
  const auto rememberable = [](const CFolderTiles::CTile& tile) { return NameCell(tile.Name) < 0; };
  if (std::any_of(folder.Tiles.begin(), folder.Tiles.end(), rememberable))
    folder.Extents = std::make_shared<CTileExtentCache>(Directory);
  for (const int index : checkNow)
  {
    CFolderTiles::CTile& tile = folder.Tiles[static_cast<std::size_t>(index)];
    if (rememberable(tile) && !tile.Stamped)
    {
      // Looked at before the check, so that a file changed meanwhile is
      // never remembered as unchanged.
      struct stat info{};
      tile.Stamped = ::fstatat(listing.FolderFd, tile.Name.c_str(), &info, 0) == 0;
      if (tile.Stamped)
      {
        tile.Identity = FileIdentityOf(info);
        tile.Sidecars = SidecarIdentities(Directory, tile.Name);
      }
    }
    const CRememberedTile* remembered =
      rememberable(tile) && tile.Stamped ? folder.Extents->Find(tile.Name, tile.Identity, tile.Sidecars)
                                         : nullptr;
    if (remembered != nullptr)
    {
      tile.Info = remembered->Info;
      tile.Info.Path = Directory + "/" + tile.Name;
      tile.Remembered = true;
      for (const int key : CellsOf(tile.Info))
        folder.PendingByExtent[key].push_back(index);
      ++folder.PendingCount;
      continue;
    }
    tile.State = InspectFineTile(Directory, tile.Name, tile.Info, tile.Reason)
                   ? CFolderTiles::EState::Usable
                   : CFolderTiles::EState::Failed;
  }
  if (folder.Extents != nullptr)
  {
    std::vector<CRememberedTile> kept;
    for (const CFolderTiles::CTile& tile : folder.Tiles)
      if (!rememberable(tile) || !tile.Stamped)
        continue;
      else if (tile.Remembered)
        kept.push_back(*folder.Extents->Find(tile.Name, tile.Identity, tile.Sidecars));
      else if (tile.State == CFolderTiles::EState::Usable)
        kept.push_back(RememberedOf(tile));
    folder.Extents->Replace(kept);
    folder.Extents->Save();
  }
  for (int index = 0; index < static_cast<int>(folder.Tiles.size()); ++index)
    if (folder.Tiles[static_cast<std::size_t>(index)].State == CFolderTiles::EState::Usable)
      Register(index);
  folder.Catalogue = std::make_shared<const CGtopo30Catalogue>(Directory, listing);
}

CTerrainSources::~CTerrainSources() = default;

bool CTerrainSources::Usable(int tile) const
{
  return Folder->Tiles[static_cast<std::size_t>(tile)].State == CFolderTiles::EState::Usable;
}

const CFineTileInfo& CTerrainSources::Info(int tile) const
{
  return Folder->Tiles[static_cast<std::size_t>(tile)].Info;
}

void CTerrainSources::Register(int tile) const
{
  CFolderTiles::CTile& t = Folder->Tiles[static_cast<std::size_t>(tile)];
  t.Cells = CellsOf(t.Info);
  // Finest first; a name decides between equals (tiles are in name order),
  // so the order never depends on the listing or on when a tile was checked.
  const auto finer = [this](int a, int b) {
    const CFineTileInfo& x = Info(a);
    const CFineTileInfo& y = Info(b);
    const double areaA = x.DLat * x.DLon;
    const double areaB = y.DLat * y.DLon;
    return areaA < areaB || (!(areaB < areaA) && a < b);
  };
  for (const int key : t.Cells)
  {
    std::vector<int>& cell = Folder->Cells[key];
    cell.insert(std::upper_bound(cell.begin(), cell.end(), tile, finer), tile);
  }
  OrderedTiles.clear();
}

void CTerrainSources::Unregister(int tile) const
{
  CFolderTiles::CTile& t = Folder->Tiles[static_cast<std::size_t>(tile)];
  for (const int key : t.Cells)
  {
    std::vector<int>& cell = Folder->Cells[key];
    cell.erase(std::remove(cell.begin(), cell.end(), tile), cell.end());
  }
  t.Cells.clear();
  OrderedTiles.clear();
}

void CTerrainSources::Fail(int tile, const std::string& reason) const
{
  CFolderTiles::CTile& t = Folder->Tiles[static_cast<std::size_t>(tile)];
  t.State = CFolderTiles::EState::Failed;
  t.Reason = reason;
  Folder->PassedKnown = false;
  SkippedTiles.push_back({t.Name, reason});
}

bool CTerrainSources::Settle(int tile) const
{
  CFolderTiles::CTile& t = Folder->Tiles[static_cast<std::size_t>(tile)];
  if (t.State != CFolderTiles::EState::Pending)
    return t.State == CFolderTiles::EState::Usable;
  --Folder->PendingCount;
  const bool remembered = t.Remembered;
  std::vector<int> rememberedCells;
  if (remembered)
  {
    // Looked at again, before the check, for what the cache is to keep.
    rememberedCells = CellsOf(t.Info);
    t.Remembered = false;
    t.Stamped = StatIdentity(Directory + "/" + t.Name, t.Identity);
    t.Sidecars = SidecarIdentities(Directory, t.Name);
  }
  else if (!t.Stamped)
    t.Stamped = StatIdentity(Directory + "/" + t.Name, t.Identity);
  std::string reason;
  if (!InspectFineTile(Directory, t.Name, t.Info, reason))
  {
    Fail(tile, reason);
    if (remembered)
    {
      Folder->Extents->Drop(t.Name);
      Folder->Extents->Save();
    }
    return false;
  }
  t.State = CFolderTiles::EState::Usable;
  Register(tile);
  if (remembered)
  {
    if (t.Stamped)
      Folder->Extents->Put(RememberedOf(t));
    else
      Folder->Extents->Drop(t.Name);
    Folder->Extents->Save();
    // The cache said where the tile lies, and was wrong: it is believed no
    // further, and every tile is checked so that none is missed.
    if (t.Cells != rememberedCells)
    {
      SettleAll();
      return true;
    }
  }
  // The name said where the tile lies; should the file say otherwise, the
  // cells about its name are no longer all that may hold it, and every tile
  // is checked so that none is missed.
  if (const int named = NameCell(t.Name); named >= 0)
  {
    const std::vector<int> around = CellsAround(named);
    for (const int key : t.Cells)
      if (std::find(around.begin(), around.end(), key) == around.end())
      {
        SettleAll();
        break;
      }
  }
  return true;
}

void CTerrainSources::SettleAll() const
{
  for (int tile = 0; tile < static_cast<int>(Folder->Tiles.size()) && Folder->PendingCount > 0; ++tile)
    Settle(tile);
  Folder->PendingByName.clear();
  Folder->PendingByExtent.clear();
}

const std::vector<CSkippedTile>& CTerrainSources::Skipped() const
{
  SettleAll();
  return SkippedTiles;
}

const std::vector<CFineTileInfo>& CTerrainSources::FineTiles() const
{
  SettleAll();
  if (OrderedTiles.empty())
  {
    std::vector<int> usable;
    for (int tile = 0; tile < static_cast<int>(Folder->Tiles.size()); ++tile)
      if (Usable(tile))
        usable.push_back(tile);
    // Finest first; a name decides between equals.
    std::stable_sort(usable.begin(), usable.end(), [this](int a, int b) {
      return Info(a).DLat * Info(a).DLon < Info(b).DLat * Info(b).DLon;
    });
    for (const int tile : usable)
      OrderedTiles.push_back(Info(tile));
  }
  return OrderedTiles;
}

std::vector<const CFineTileInfo*> CTerrainSources::TilesNear(double latitude, double longitude)
{
  std::vector<const CFineTileInfo*> near;
  if (Folder->Tiles.empty() || !std::isfinite(latitude) || !std::isfinite(longitude))
    return near;
  if (const std::vector<int>* cell = CellTiles(CellOf(latitude, longitude), true))
    for (const int tile : *cell)
      if (Usable(tile))
        near.push_back(&Info(tile));
  return near;
}

const std::vector<int>* CTerrainSources::CellTiles(int key, bool verify)
{
  if (Folder->PendingCount > 0)
    if (const auto pending = Folder->PendingByExtent.find(key); pending != Folder->PendingByExtent.end())
    {
      const std::vector<int> tiles = std::move(pending->second);
      Folder->PendingByExtent.erase(pending);
      for (const int tile : tiles)
        Settle(tile);
    }
  if (Folder->PendingCount > 0)
    for (const int around : CellsAround(key))
      if (const auto pending = Folder->PendingByName.find(around); pending != Folder->PendingByName.end())
      {
        const std::vector<int> tiles = std::move(pending->second);
        Folder->PendingByName.erase(pending);
        for (const int tile : tiles)
          Settle(tile);
      }
  if (verify && Reused)
    VerifyCell(key);
  const auto cell = Folder->Cells.find(key);
  return cell != Folder->Cells.end() && !cell->second.empty() ? &cell->second : nullptr;
}

void CTerrainSources::VerifyCell(int key)
{
  if (std::find(VerifiedCells.begin(), VerifiedCells.end(), key) != VerifiedCells.end())
    return;
  VerifiedCells.push_back(key);
  const auto cell = Folder->Cells.find(key);
  if (cell == Folder->Cells.end())
    return;
  const std::vector<int> tiles = cell->second;
  for (const int tile : tiles)
  {
    CFolderTiles::CTile& t = Folder->Tiles[static_cast<std::size_t>(tile)];
    CFineTileMemo::CIdentity now;
    const bool found = StatIdentity(t.Info.Path, now);
    if (found && t.Stamped && now == t.Identity && SidecarIdentities(Directory, t.Name) == t.Sidecars)
      continue;
    // Rewritten in place since it was checked: checked again.
    Folder->PassedKnown = false;
    Unregister(tile);
    FinePosts->Forget(tile);
    t.Reader.reset();
    t.State = CFolderTiles::EState::Pending;
    ++Folder->PendingCount;
    t.Stamped = false;
    t.Sidecars = SidecarIdentities(Directory, t.Name);
    Settle(tile);
  }
  LastCellKey = -1;
}

CTerrainHeight CTerrainSources::GetHeight(double latitude, double longitude)
{
  const std::vector<int>* cell = nullptr;
  double lat = latitude;
  double lon = longitude;
  if (!Folder->Tiles.empty())
  {
    NormaliseTerrainPosition(lat, lon);
    if (std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= PoleLatitude &&
        std::fabs(lon) <= HalfTurn)
      cell = TilesOfCell(CellOf(lat, lon));
  }
  if (cell == nullptr)
    return Gtopo30Height(latitude, longitude);
  // The tiles finer than GTOPO30 here, then GTOPO30, then the others.
  const double gtopo30PostArea = Gtopo30PostArea(lat, lon);
  CTerrainHeight result;
  if (FineHeightAmong(*cell, lat, lon, true, gtopo30PostArea, result))
    return result;
  const CTerrainHeight gtopo30 = Gtopo30Height(latitude, longitude);
  if (gtopo30.Kind != EHeightKind::None)
    return gtopo30;
  if (FineHeightAmong(*cell, lat, lon, false, gtopo30PostArea, result))
    return result;
  return gtopo30;
}

bool CTerrainSources::FineHeightAmong(const std::vector<int>& cell, double latitude,
                                      double longitude, bool finer, double gtopo30PostArea,
                                      CTerrainHeight& result)
{
  // A tile's own posts first; the band past its last post (where the next
  // posts are its neighbour's, as between Copernicus tiles) only when no
  // tile holds the position within its posts. A tile as fine as GTOPO30
  // keeps its place before it. The cell is walked by place, as a tile
  // checked meanwhile (for a neighbour's post) may join it.
  for (const bool beyondLastPost : {false, true})
    for (std::size_t i = 0; i < cell.size(); ++i)
    {
      const int tile = cell[i];
      if (Usable(tile) && (Info(tile).DLat * Info(tile).DLon <= gtopo30PostArea) == finer &&
          FineHeight(tile, latitude, longitude, beyondLastPost, result))
        return true;
    }
  return false;
}

double CTerrainSources::Gtopo30PostArea(double latitude, double longitude)
{
  const int tile = Catalogue->FindTile(latitude, longitude, LastGtopo30Tile);
  if (tile < 0)
    return std::numeric_limits<double>::infinity();
  LastGtopo30Tile = tile;
  double& area = Gtopo30PostAreas[static_cast<std::size_t>(tile)];
  if (std::isnan(area))
  {
    CTerrainHeader header;
    bool read = false;
    try
    {
      read = ReadTerrainHeader(Catalogue->HeaderPath(tile), header);
    }
    catch (const CTerrainHeaderError&)
    {
      // Said when GTOPO30 itself is asked; the fine tiles keep their place.
    }
    area = read && header.HasUsableGrid() ? header.XDim * header.YDim
                                          : std::numeric_limits<double>::infinity();
  }
  return area;
}

void CTerrainSources::Prefetch(double latitude, double longitude)
{
  if (Folder->Tiles.empty())
  {
    Gtopo->Prefetch(latitude, longitude);
    return;
  }
  double lat = latitude;
  double lon = longitude;
  NormaliseTerrainPosition(lat, lon);
  if (!(std::fabs(lat) <= PoleLatitude && std::fabs(lon) <= HalfTurn))
    return;
  const std::vector<int>* cell = TilesOfCell(CellOf(lat, lon));
  if (cell == nullptr)
    return;
  // The first of the cell's tiles that holds the position (a neighbour's
  // posts may reach into the cell first).
  int tile = -1;
  double x = 0.0;
  double y = 0.0;
  for (const int candidate : *cell)
  {
    const CFineTileInfo& t = Info(candidate);
    if (t.Projection != nullptr)
      return; // a transform per point costs more than the prefetch saves
    const CPostSpacings at = PostSpacings(t, lat, lon);
    x = at.X;
    y = at.Y;
    if (x >= 0.0 && x < t.Cols && y >= 0.0 && y < t.Rows)
    {
      tile = candidate;
      break;
    }
  }
  if (tile < 0)
    return;
  const CFineTileInfo& t = Info(tile);
  const CFinePosts* held = FinePosts->InHand(tile);
  if (held == nullptr)
  {
    // The rows GetHeight will ask for first, as it finds them.
    long first = 0;
    double fraction = 0.0;
    SplitPosts(y, first, fraction);
    FinePosts->Ask(tile, static_cast<int>(first));
    return;
  }
  const auto col = static_cast<std::size_t>(x);
  const auto row = static_cast<std::size_t>(y);
  const auto cols = static_cast<std::size_t>(t.Cols);
  __builtin_prefetch(held->Address(row * cols + col));
  if (row + 1 < static_cast<std::size_t>(t.Rows))
    __builtin_prefetch(held->Address((row + 1) * cols + col));
}

void CTerrainSources::ReadAhead()
{
  if (FinePosts != nullptr)
    FinePosts->ReadAsked();
}

const std::vector<int>* CTerrainSources::TilesOfCell(int key)
{
  if (key != LastCellKey)
  {
    LastCell = CellTiles(key, true);
    LastCellKey = key;
  }
  return LastCell;
}

bool CTerrainSources::FineHeight(int tile, double latitude, double longitude,
                                 bool beyondLastPost, CTerrainHeight& result)
{
  const CFineTileInfo& t = Info(tile);
  CPostSpacings at{};
  if (!TilePostSpacings(t, latitude, longitude, at))
    return false;
  auto [x, y] = at;
  if (x < 0.0 && x > -PostSnap)
    x = 0.0;
  if (y < 0.0 && y > -PostSnap)
    y = 0.0;
  if (!(x >= 0.0 && x < t.Cols && y >= 0.0 && y < t.Rows))
    return false;
  const bool within = x <= t.Cols - 1 + PostSnap && y <= t.Rows - 1 + PostSnap;
  if (within == beyondLastPost)
    return false;

  long col = 0;
  long row = 0;
  double fx = 0.0;
  double fy = 0.0;
  SplitPosts(x, col, fx);
  SplitPosts(y, row, fy);

  const double weights[2][2] = {{(1.0 - fx) * (1.0 - fy), fx * (1.0 - fy)},
                                {(1.0 - fx) * fy, fx * fy}};
  double sum = 0.0;
  double total = 0.0;
  for (int dr = 0; dr < 2; ++dr)
    for (int dc = 0; dc < 2; ++dc)
    {
      const double weight = weights[dr][dc];
      if (weight == 0.0)
        continue; // a post the position does not lean on may be void or absent
      const long r = row + dr;
      const long c = col + dc;
      float value = 0.0f;
      bool found = true;
      // The tile in hand answers at once; Post loads it, LatticePost asks a
      // neighbour (and may change the tile in hand).
      const CFinePosts* held = r < t.Rows && c < t.Cols ? FinePosts->InHand(tile) : nullptr;
      if (held != nullptr)
        value = held->At(static_cast<std::size_t>(r) * static_cast<std::size_t>(t.Cols) +
                         static_cast<std::size_t>(c));
      else
        found = r < t.Rows && c < t.Cols
                  ? Post(tile, static_cast<int>(r), static_cast<int>(c), value)
                  : LatticePost(tile, r, c, value);
      if (!found || std::isnan(value))
        return false;
      sum += weight * value;
      total += weight;
    }
  const double metres = total > 0.0 ? sum / total : 0.0;
  if (!(total > 0.0) || !(std::fabs(metres) <= MaxPlausibleMetres))
    return false;
  result.Kind = EHeightKind::Land;
  result.Metres = RoundHeight(metres);
  result.Interpolated = metres;
  result.Height = result.Metres;
  result.Source = FineTileSource(t);
  return true;
}

bool CTerrainSources::LatticePost(int tile, long row, long col, float& value)
{
  const CFineTileInfo& from = Info(tile);
  // The post's place in the tile's own coordinates, and the cell it is in.
  const double a = GridPostX(from, col);
  const double b = GridPostY(from, row);
  double latitude = b;
  double longitude = a;
  if (from.Projection != nullptr && !from.Projection->ToGeographic(a, b, latitude, longitude))
    return false;
  if (!(std::fabs(latitude) <= PoleLatitude && std::fabs(longitude) <= HalfTurn))
    return false;
  // Not looked at again here: a tile of the cell that changed would leave
  // the cell while its tiles are being walked.
  const std::vector<int>* cell = CellTiles(CellOf(latitude, longitude), false);
  if (cell == nullptr)
    return false;
  for (std::size_t i = 0; i < cell->size(); ++i)
  {
    const int other = (*cell)[i];
    if (other == tile || !Usable(other) || !SameGrid(from, Info(other)))
      continue;
    const CFineTileInfo& t = Info(other);
    const double x = (a - GridPostX(t, 0)) / GridSpacingX(t);
    const double y = (GridPostY(t, 0) - b) / GridSpacingY(t);
    const double c = std::round(x);
    const double r = std::round(y);
    if (std::fabs(x - c) > GridMatch || std::fabs(y - r) > GridMatch || c < 0.0 || r < 0.0 ||
        c >= t.Cols || r >= t.Rows)
      continue;
    if (Post(other, static_cast<int>(r), static_cast<int>(c), value) && !std::isnan(value))
      return true;
  }
  return false;
}

bool CTerrainSources::Post(int tile, int row, int col, float& value)
{
  if (FinePosts->Post(tile, row, col, value))
    return true;
  DropTile(tile, "GDAL cannot read its posts");
  return false;
}

void CTerrainSources::DropTile(int tile, const std::string& reason)
{
  // The same file fails the same way: later requests pass it over at once.
  Fail(tile, reason);
  FinePosts->Forget(tile);
  Folder->Tiles[static_cast<std::size_t>(tile)].Reader.reset();
}

CTerrainHeight CTerrainSources::Gtopo30Height(double latitude, double longitude)
{
  const CGtopo30Height got = Gtopo->Height(latitude, longitude);
  CTerrainHeight result;
  result.Kind = got.Height.Kind;
  result.Height = got.Height.Value;
  if (result.Kind == EHeightKind::Land)
  {
    result.Metres = got.Height.Value;
    result.Interpolated = got.Height.Interpolated;
  }
  // Named once per tile: "GTOPO30 " + the tile's name, the same text every
  // point of the tile would build (tests/terrain's source tests).
  static const std::array<std::string, TileCount> SourceNames = [] {
    std::array<std::string, TileCount> names;
    for (int index = 0; index < TileCount; ++index)
      names[index] = std::string("GTOPO30 ") + TileCatalogue[index].Name;
    return names;
  }();
  // A position outside every tile may still take its height from a
  // neighbouring grid point's tile; it is then named by the format alone.
  if (result.Kind != EHeightKind::None)
    result.Source = got.Tile >= 0 ? SourceNames[got.Tile] : "GTOPO30";
  return result;
}

bool CTerrainSources::FolderChanged() const
{
  if (!StampTaken)
    return true;
  const CFolderListing now = ListFolder(Directory);
  return now.Listed != FolderListed || StampFolder(Directory, now) != FolderStamp;
}
