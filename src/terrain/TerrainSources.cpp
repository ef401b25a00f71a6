#include "terrain/TerrainSources.h"

#include "terrain/GridInterpolation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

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

// The file as stat() tells it apart from another, or from itself changed.
CFineTileMemo::CIdentity IdentityOf(const struct stat& info)
{
  CFineTileMemo::CIdentity identity;
  identity.Device = info.st_dev;
  identity.Inode = info.st_ino;
  identity.Size = info.st_size;
  identity.ModifiedSec = info.st_mtim.tv_sec;
  identity.ModifiedNsec = info.st_mtim.tv_nsec;
  identity.ChangedSec = info.st_ctim.tv_sec;
  identity.ChangedNsec = info.st_ctim.tv_nsec;
  return identity;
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
    stamp.emplace_back(name, found ? IdentityOf(info) : CFineTileMemo::CIdentity{});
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

// How a fine tile's posts are read. A source that holds a tile whole in
// memory says so through InHand, and its posts are then read in place.
class CFinePostSource
{
public:
  virtual ~CFinePostSource() = default;
  // False when the tile's posts cannot be read; NaN for a void.
  virtual bool Post(int tile, int row, int col, float& value) = 0;
  // The tile failed: let go of it, for good.
  virtual void Forget(int tile, const std::string& reason) = 0;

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

// Whole tiles read once and kept in the cache (many heights).
class CWholeFineTiles final : public CFinePostSource
{
public:
  CWholeFineTiles(const std::vector<CFineTileInfo>& tiles, std::shared_ptr<CTileCache> cache)
    : Tiles(tiles), Cache(std::move(cache))
  {
  }

  bool Post(int tile, int row, int col, float& value) override
  {
    const CFineTileInfo& t = Tiles[tile];
    if (HeldTile != tile)
    {
      const std::string key = "GDAL:" + t.Path;
      auto grid = std::static_pointer_cast<const CPostGrid>(Cache->Find(key));
      if (grid == nullptr)
      {
        auto loaded = std::make_shared<CPostGrid>();
        if (!ReadWholeFineTile(t, loaded->Posts))
          return false;
        grid = loaded;
        Cache->Insert(key, grid);
      }
      // The tile read last is held, so a run of nearby points needs no
      // cache look-up.
      HeldGrid = std::move(grid);
      HeldTile = tile;
      HeldPosts = &HeldGrid->Posts;
    }
    value = HeldPosts->At(static_cast<std::size_t>(row) * static_cast<std::size_t>(t.Cols) +
                          static_cast<std::size_t>(col));
    return true;
  }

  void Forget(int tile, const std::string&) override
  {
    if (HeldTile == tile)
    {
      HeldTile = -1;
      HeldPosts = nullptr;
      HeldGrid.reset();
    }
  }

private:
  const std::vector<CFineTileInfo>& Tiles;
  std::shared_ptr<CTileCache> Cache;
  std::shared_ptr<const CPostGrid> HeldGrid;
};

} // namespace

// Tiles held open by GDAL, each post read as asked (the window's one height
// per request); readers are shared through the memo with later requests.
class CFineTileReaders final : public CFinePostSource
{
public:
  CFineTileReaders(const std::vector<CFineTileInfo>& tiles, std::shared_ptr<CFineTileMemo> memo)
    : Tiles(tiles), Readers(tiles.size()), Memo(std::move(memo))
  {
  }

  bool Post(int tile, int row, int col, float& value) override
  {
    auto& reader = Readers[tile];
    if (reader == nullptr)
    {
      // A reader a previous request opened on the same file serves again.
      const auto entry = Memo != nullptr ? Memo->Entries.find(Tiles[tile].File)
                                         : decltype(Memo->Entries.end()){};
      if (Memo != nullptr && entry != Memo->Entries.end() && entry->second.Reader != nullptr)
        reader = entry->second.Reader;
      else
      {
        reader = std::make_shared<CFineTileReader>(Tiles[tile]);
        if (Memo != nullptr && entry != Memo->Entries.end())
          entry->second.Reader = reader;
      }
    }
    return reader->IsOpen() && reader->ReadPost(row, col, value);
  }

  void Forget(int tile, const std::string& reason) override
  {
    Readers[tile].reset();
    // The same file fails the same way: later requests pass it over at once.
    if (Memo != nullptr)
      if (const auto entry = Memo->Entries.find(Tiles[tile].File); entry != Memo->Entries.end())
      {
        entry->second.Usable = false;
        entry->second.Reason = reason;
        entry->second.Reader.reset();
      }
  }

private:
  const std::vector<CFineTileInfo>& Tiles;
  std::vector<std::shared_ptr<CFineTileReader>> Readers;
  std::shared_ptr<CFineTileMemo> Memo;
};

CTerrainSources::CTerrainSources(const std::string& directory, ETerrainReading reading,
                                 std::shared_ptr<CTileCache> cache,
                                 std::shared_ptr<CFineTileMemo> memo)
  : Directory(directory),
    Cache(cache != nullptr ? std::move(cache) : std::make_shared<CTileCache>())
{
  const bool perRequest = reading == ETerrainReading::PerRequest;
  const std::shared_ptr<CFineTileMemo> fineMemo = perRequest ? std::move(memo) : nullptr;
  // One listing serves the fine tiles and the GTOPO30 catalogue.
  const CFolderListing listing = ListFolder(directory);
  FolderListed = listing.Listed;
  FolderStamp = StampFolder(directory, listing);
  // Said once, like a tile passed over: only GTOPO30 tiles, looked for by
  // name, can be found in it.
  if (!listing.Listed)
    SkippedTiles.push_back({directory, UnlistedFolderReason(listing)});
  std::vector<std::string> names;
  names.reserve(listing.Entries.size());
  for (const CFolderEntry& entry : listing.Entries)
    names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  if (fineMemo != nullptr && fineMemo->Directory != directory)
  {
    fineMemo->Entries.clear();
    fineMemo->Directory = directory;
  }
  std::unordered_map<std::string, CFineTileMemo::CEntry> remembered;
  // The file a name is stamped with, zero when none.
  const auto stampOf = [this](const std::string& name) {
    const auto stamped = std::lower_bound(
      FolderStamp.begin(), FolderStamp.end(), name,
      [](const auto& entry, const std::string& key) { return entry.first < key; });
    return stamped != FolderStamp.end() && stamped->first == name ? stamped->second
                                                                  : CFineTileMemo::CIdentity{};
  };
  for (const std::string& name : names)
  {
    if (std::string why = UnreadElevationReason(name); !why.empty())
      SkippedTiles.push_back({name, std::move(why)});
    if (!IsAnyFineTileName(name))
      continue;
    // An unchanged file's check is taken from the memo, not made again. The
    // file is told by the folder's stamp, made from this same listing; an
    // ASCII grid is unchanged only with its .prj unchanged too.
    const CFineTileMemo::CIdentity identity = stampOf(name);
    std::vector<CFineTileMemo::CIdentity> sidecars;
    if (IsAsciiGridName(name))
      for (const std::string& prj : AsciiGridPrjNames(name))
        sidecars.push_back(stampOf(prj));
    const bool known = fineMemo != nullptr && identity != CFineTileMemo::CIdentity{};
    CFineTileMemo::CEntry checked;
    bool reused = false;
    if (known)
    {
      const auto entry = fineMemo->Entries.find(name);
      if (entry != fineMemo->Entries.end() && entry->second.Identity == identity &&
          entry->second.Sidecars == sidecars)
      {
        checked = std::move(entry->second);
        reused = true;
      }
    }
    if (!reused)
    {
      checked.Identity = identity;
      checked.Sidecars = sidecars;
      checked.Usable = InspectFineTile(directory, name, checked.Info, checked.Reason);
    }
    if (checked.Usable)
      Tiles.push_back(checked.Info);
    else
      SkippedTiles.push_back({name, checked.Reason});
    if (known)
      remembered.emplace(name, std::move(checked));
  }
  // Names no longer in the folder are forgotten, and their readers closed.
  if (fineMemo != nullptr)
    fineMemo->Entries = std::move(remembered);
  // Finest first; a name decides between equals, so the order never depends
  // on the folder listing.
  std::stable_sort(Tiles.begin(), Tiles.end(), [](const CFineTileInfo& a, const CFineTileInfo& b) {
    return a.DLat * a.DLon < b.DLat * b.DLon;
  });
  Dropped.assign(Tiles.size(), false);

  for (int index = 0; index < static_cast<int>(Tiles.size()); ++index)
  {
    const CFineTileInfo& t = Tiles[index];
    // A tile serves positions up to one spacing past its last post, where
    // the posts beyond come from its neighbour on the same grid.
    const double south = t.Lat0 - t.Rows * t.DLat;
    const double east = t.Lon0 + t.Cols * t.DLon;
    const int latFirst = std::max(static_cast<int>(std::floor(south)), -static_cast<int>(PoleLatitude));
    const int latLast = std::min(static_cast<int>(std::floor(t.Lat0)), static_cast<int>(PoleLatitude) - 1);
    const int lonFirst = std::max(static_cast<int>(std::floor(t.Lon0)), -static_cast<int>(HalfTurn));
    const int lonLast = std::min(static_cast<int>(std::floor(east)), static_cast<int>(HalfTurn) - 1);
    for (int lat = latFirst; lat <= latLast; ++lat)
      for (int lon = lonFirst; lon <= lonLast; ++lon)
        Cells[CellKey(lat, lon)].push_back(index);
  }

  // The one choice of how posts are read.
  auto catalogue = std::make_shared<const CGtopo30Catalogue>(directory, listing);
  Catalogue = catalogue;
  Gtopo30PostAreas.fill(std::numeric_limits<double>::quiet_NaN());
  if (perRequest)
  {
    FinePosts = std::make_unique<CFineTileReaders>(Tiles, fineMemo);
    Gtopo = std::make_unique<TGtopo30Reader<CGridFileReads>>(catalogue, CGridFileReads());
    // The window reports the fine tiles it passes over, not GTOPO30's.
  }
  else
  {
    FinePosts = std::make_unique<CWholeFineTiles>(Tiles, Cache);
    Gtopo = std::make_unique<TGtopo30Reader<CGridInCache>>(catalogue, CGridInCache(Cache));
    SkippedTiles.insert(SkippedTiles.end(), catalogue->Skipped().begin(),
                        catalogue->Skipped().end());
  }
}

CTerrainSources::~CTerrainSources() = default;

CTerrainHeight CTerrainSources::GetHeight(double latitude, double longitude)
{
  const std::vector<int>* cell = nullptr;
  double lat = latitude;
  double lon = longitude;
  if (!Tiles.empty())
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
  // keeps its place before it.
  for (const bool beyondLastPost : {false, true})
    for (const int tile : cell)
      if (!Dropped[tile] && (Tiles[tile].DLat * Tiles[tile].DLon <= gtopo30PostArea) == finer &&
          FineHeight(tile, latitude, longitude, beyondLastPost, result))
        return true;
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
  if (Tiles.empty())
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
  const CFinePosts* held = cell != nullptr ? FinePosts->InHand(cell->front()) : nullptr;
  if (held == nullptr)
    return;
  const CFineTileInfo& t = Tiles[cell->front()];
  if (t.Projection != nullptr)
    return; // a transform per point costs more than the prefetch saves
  const auto [x, y] = PostSpacings(t, lat, lon);
  if (!(x >= 0.0 && x < t.Cols && y >= 0.0 && y < t.Rows))
    return;
  const auto col = static_cast<std::size_t>(x);
  const auto row = static_cast<std::size_t>(y);
  const auto cols = static_cast<std::size_t>(t.Cols);
  __builtin_prefetch(held->Address(row * cols + col));
  if (row + 1 < static_cast<std::size_t>(t.Rows))
    __builtin_prefetch(held->Address((row + 1) * cols + col));
}

const std::vector<int>* CTerrainSources::TilesOfCell(int key)
{
  if (key != LastCellKey)
  {
    const auto cell = Cells.find(key);
    LastCellKey = key;
    LastCell = cell != Cells.end() ? &cell->second : nullptr;
  }
  return LastCell;
}

bool CTerrainSources::FineHeight(int tile, double latitude, double longitude,
                                 bool beyondLastPost, CTerrainHeight& result)
{
  const CFineTileInfo& t = Tiles[tile];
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
  const CFineTileInfo& from = Tiles[tile];
  // The post's place in the tile's own coordinates, and the cell it is in.
  const double a = GridPostX(from, col);
  const double b = GridPostY(from, row);
  double latitude = b;
  double longitude = a;
  if (from.Projection != nullptr && !from.Projection->ToGeographic(a, b, latitude, longitude))
    return false;
  if (!(std::fabs(latitude) <= PoleLatitude && std::fabs(longitude) <= HalfTurn))
    return false;
  const auto cell = Cells.find(CellOf(latitude, longitude));
  if (cell == Cells.end())
    return false;
  for (const int other : cell->second)
  {
    if (other == tile || Dropped[other] || !SameGrid(from, Tiles[other]))
      continue;
    const CFineTileInfo& t = Tiles[other];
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
  Dropped[tile] = true;
  SkippedTiles.push_back({Tiles[tile].File, reason});
  FinePosts->Forget(tile, reason);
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
  const CFolderListing now = ListFolder(Directory);
  return now.Listed != FolderListed || StampFolder(Directory, now) != FolderStamp;
}
