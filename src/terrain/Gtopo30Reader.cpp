#include "terrain/Gtopo30Reader.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

const std::string HeaderExtension = ".HDR";
const std::string GridExtension = ".DEM";
constexpr int FilesPerTile = 2;     // header, grid
constexpr int SpellingsPerFile = 2; // as the catalogue spells it, in lower case
constexpr int NamesPerTile = FilesPerTile * SpellingsPerFile;

std::string LowerCase(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every name a tile file may have, numbered tile by tile, header before
// grid, catalogue spelling before lower case; and the number of each name.
struct CTileNames
{
  std::array<std::string, TileCount * NamesPerTile> Names;
  std::unordered_map<std::string_view, int> Numbers;

  CTileNames()
  {
    for (int tile = 0; tile < TileCount; ++tile)
      for (int file = 0; file < FilesPerTile; ++file)
      {
        const std::string exact =
          TileCatalogue[tile].Name + (file == 0 ? HeaderExtension : GridExtension);
        const int number = (tile * FilesPerTile + file) * SpellingsPerFile;
        Names[number] = exact;
        Names[number + 1] = LowerCase(exact);
      }
    for (int number = 0; number < static_cast<int>(Names.size()); ++number)
      Numbers.emplace(Names[number], number);
  }
};

const CTileNames& TileNames()
{
  static const CTileNames names;
  return names;
}

bool Overlaps(const CTileInfo& a, const CTileInfo& b)
{
  return a.LatMin < b.LatMax && b.LatMin < a.LatMax && a.LonMin < b.LonMax &&
         b.LonMin < a.LonMax;
}

bool Covers(const CTileInfo& tile, double latitude, double longitude)
{
  return tile.LatMin <= latitude && latitude < tile.LatMax && tile.LonMin <= longitude &&
         longitude < tile.LonMax;
}

} // namespace

CGtopo30Catalogue::CGtopo30Catalogue(const std::string& directory)
  : CGtopo30Catalogue(directory, ListFolder(directory))
{
}

CGtopo30Catalogue::CGtopo30Catalogue(const std::string& directory, const CFolderListing& listing)
  : Folder(directory)
{
  Resolve(listing);
}

void CGtopo30Catalogue::Resolve(const CFolderListing& listing)
{
  const CTileNames& names = TileNames();
  // The listing settles the usual names without a call: each listed name is
  // matched once, only names that are there are looked at, and a plain file
  // needs just a read permission check.
  std::array<const CFolderEntry*, TileCount * NamesPerTile> listed{};
  for (const CFolderEntry& entry : listing.Entries)
    if (const auto found = names.Numbers.find(entry.Name); found != names.Numbers.end())
      listed[static_cast<std::size_t>(found->second)] = &entry;
  auto check = [&](int number, std::string& why) {
    if (!listing.Listed)
    {
      const std::string path = Folder + "/" + names.Names[number];
      const ETileFileKind kind = CheckTileFile(path, &why);
      return kind == ETileFileKind::Regular && ::access(path.c_str(), R_OK) != 0
               ? ETileFileKind::Unreadable
               : kind;
    }
    const CFolderEntry* entry = listed[static_cast<std::size_t>(number)];
    return entry == nullptr ? ETileFileKind::Missing : CheckListedTileFile(listing, *entry, &why);
  };
  auto resolve = [&](int index, int file, int& resolved) {
    CSkippedTile bad;
    for (int spelling = 0; spelling < SpellingsPerFile; ++spelling)
    {
      const int number = (index * FilesPerTile + file) * SpellingsPerFile + spelling;
      std::string why;
      const ETileFileKind kind = check(number, why);
      if (kind == ETileFileKind::Regular)
      {
        resolved = number;
        return true;
      }
      if (kind != ETileFileKind::Missing && kind != ETileFileKind::Unreadable && bad.File.empty())
        bad = {names.Names[number], why};
    }
    // Reported only when no spelling serves: a good lower-case file makes a
    // stray special file of the catalogue's spelling harmless.
    if (!bad.File.empty())
      SkippedFiles.push_back(bad);
    return false;
  };

  for (int index = 0; index < TileCount; ++index)
  {
    // Both files are checked so that each bad one is reported.
    const bool header = resolve(index, 0, HeaderName[index]);
    const bool grid = resolve(index, 1, GridName[index]);
    Usable[index] = header && grid;
    AnyTile = AnyTile || Usable[index];
  }
  for (int index = 0; index < TileCount; ++index)
  {
    FirstClaim[index] = true;
    for (int earlier = 0; earlier < index; ++earlier)
      if (Usable[earlier] && Overlaps(TileCatalogue[earlier], TileCatalogue[index]))
        FirstClaim[index] = false;
  }
}

std::string CGtopo30Catalogue::HeaderPath(int index) const
{
  return Folder + "/" + TileNames().Names[static_cast<std::size_t>(HeaderName[index])];
}

std::string CGtopo30Catalogue::GridPath(int index) const
{
  return Folder + "/" + TileNames().Names[static_cast<std::size_t>(GridName[index])];
}

int CGtopo30Catalogue::FindTile(double latitude, double longitude, int current) const
{
  if (!AnyTile) // the usual case without tiles: skip the catalogue walk
    return -1;
  if (current >= 0 && FirstClaim[current] && Covers(TileCatalogue[current], latitude, longitude))
    return current;
  for (int index = 0; index < TileCount; ++index)
    if (Usable[index] && Covers(TileCatalogue[index], latitude, longitude))
      return index;
  return -1;
}

bool CGridFileReads::Open(const std::string& path)
{
  Close();
  // Still non-blocking, which a regular file's reads ignore.
  Fd = OpenRegularFile(AT_FDCWD, path);
  return Fd >= 0;
}

void CGridFileReads::Close()
{
  if (Fd >= 0)
    ::close(Fd);
  Fd = -1;
  BlockLength = 0;
}

bool CGridFileReads::Read(std::int64_t offset, int& value) const
{
  if (offset < BlockStart || offset + GridPointBytes > BlockStart + BlockLength)
  {
    // The aligned block holding the point, or one from the point itself when
    // it straddles the block's end.
    std::int64_t start = offset - offset % BlockBytes;
    if (offset + GridPointBytes > start + BlockBytes)
      start = offset;
    const ssize_t got = ::pread(Fd, Block, sizeof Block, static_cast<off_t>(start));
    BlockStart = start;
    BlockLength = got > 0 ? got : 0;
    if (offset + GridPointBytes > BlockStart + BlockLength)
      return false; // beyond the end of a short grid file
  }
  value = GridPointValue(Block + (offset - BlockStart));
  return true;
}

// A grid file mapped read-only; an empty file maps to nothing and reads as
// beyond its end everywhere.
class CGridInCache::CMappedGrid : public CCachedTile
{
public:
  CMappedGrid(const unsigned char* data, std::size_t size) : Data(data), Size(size) {}
  ~CMappedGrid() override
  {
    if (Data != nullptr)
      ::munmap(const_cast<unsigned char*>(Data), Size);
  }
  CMappedGrid(const CMappedGrid&) = delete;
  CMappedGrid& operator=(const CMappedGrid&) = delete;
  std::size_t Bytes() const override { return Size; }

  const unsigned char* Data;
  std::size_t Size;
};

CGridInCache::CGridInCache(std::shared_ptr<CTileCache> cache)
  : Cache(cache != nullptr ? std::move(cache) : std::make_shared<CTileCache>())
{
}

bool CGridInCache::Open(const std::string& path)
{
  Close();
  const std::string key = "GTOPO30:" + path;
  if (auto cached = Cache->Find(key))
    Grid = std::static_pointer_cast<const CMappedGrid>(cached);
  else
  {
    long long bytes = 0;
    const int fd = OpenRegularFile(AT_FDCWD, path, &bytes);
    if (fd < 0)
      return false;
    const auto size = static_cast<std::size_t>(bytes);
    const unsigned char* data = nullptr;
    if (size > 0)
    {
      void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped == MAP_FAILED)
      {
        ::close(fd);
        return false;
      }
      data = static_cast<const unsigned char*>(mapped);
    }
    ::close(fd);
    auto grid = std::make_shared<const CMappedGrid>(data, size);
    Cache->Insert(key, grid);
    Grid = std::move(grid);
  }
  Data = Grid->Data;
  Size = Grid->Size;
  return true;
}

void CGridInCache::Close()
{
  Grid.reset();
  Data = nullptr;
  Size = 0;
}

void CGridInCache::Prefetch(std::int64_t offset, std::int64_t rowBytes) const
{
  for (const std::int64_t at : {offset, offset + rowBytes})
    if (at >= 0 && static_cast<std::uint64_t>(at) < Size)
      __builtin_prefetch(Data + at);
}

template <class TPosts>
TGtopo30Reader<TPosts>::TGtopo30Reader(std::shared_ptr<const CGtopo30Catalogue> catalogue,
                                       TPosts posts)
  : Catalogue(std::move(catalogue)), Posts(std::move(posts))
{
}

template <class TPosts>
bool TGtopo30Reader<TPosts>::ReadHeader(const std::string& path)
{
  try
  {
    const bool read = ReadTerrainHeader(path, Header);
    HeaderUsable = Header.HasUsableGrid();
    return read;
  }
  catch (const CTerrainHeaderError&)
  {
    HeaderUsable = Header.HasUsableGrid();
    throw;
  }
}

template <class TPosts>
int TGtopo30Reader<TPosts>::LookupGridPoint(double& latitude, double& longitude)
{
  return LookupGridPoint(latitude, longitude, Catalogue->FindTile(latitude, longitude, CurrentTile));
}

template <class TPosts>
int TGtopo30Reader<TPosts>::LookupGridPoint(double& latitude, double& longitude, int tile)
{
  if (tile < 0)
    return NoHeight;

  if (tile != CurrentTile)
  {
    try
    {
      // A header that does not open leaves the tile in hand as it was.
      if (!ReadHeader(Catalogue->HeaderPath(tile)))
        return NoHeight;
    }
    catch (const CTerrainHeaderError&)
    {
      // Some fields may already hold the bad header's values; the grid in
      // hand must not be read with them.
      Posts.Close();
      CurrentTile = -1;
      throw;
    }
    Posts.Close();
    CurrentTile = -1;
    if (!Posts.Open(Catalogue->GridPath(tile)))
      return NoHeight;
    CurrentTile = tile;
  }
  return ReadGridPoint(latitude, longitude);
}

template <class TPosts>
int TGtopo30Reader<TPosts>::ReadGridPoint(double& latitude, double& longitude) const
{
  if (CurrentTile < 0 || !HeaderUsable)
    return NoHeight;
  std::int64_t offset = 0;
  if (!LocateGridPoint(Header, latitude, longitude, offset))
    return NoHeight;
  int value = NoHeight;
  return Posts.Read(offset, value) ? value : NoHeight;
}

template <class TPosts>
CGridHeight TGtopo30Reader<TPosts>::GetHeight(double latitude, double longitude, bool interpolate)
{
  if (!Catalogue->AnyUsable())
  {
    // No tile to read from (the usual folder): every point is missing,
    // wherever the position.
    FirstTile = -1;
    const auto missing = [](double&, double&) { return NoHeight; };
    return interpolate ? InterpolateGridHeight(latitude, longitude, Header, Diagonal, missing)
                       : GridPointHeight(NoHeight, Header);
  }
  double lat = latitude;
  double lon = longitude;
  NormaliseTerrainPosition(lat, lon);
  FirstTile = Catalogue->FindTile(lat, lon, CurrentTile);
  if (!interpolate)
  {
    const int value = LookupGridPoint(lat, lon, FirstTile);
    return GridPointHeight(value, Header);
  }
  bool first = true;
  return InterpolateGridHeight(lat, lon, Header, Diagonal, [&](double& pointLat, double& pointLon) {
    const int tile = first ? FirstTile : Catalogue->FindTile(pointLat, pointLon, CurrentTile);
    first = false;
    // The tile in hand is read in place; the four reads can then overlap.
    return tile >= 0 && tile == CurrentTile ? ReadGridPoint(pointLat, pointLon)
                                            : LookupGridPoint(pointLat, pointLon, tile);
  });
}

template <class TPosts>
CGtopo30Height TGtopo30Reader<TPosts>::Height(double latitude, double longitude)
{
  const CGridHeight height = GetHeight(latitude, longitude, true);
  return {height, FirstTile};
}

template <class TPosts>
void TGtopo30Reader<TPosts>::Prefetch(double latitude, double longitude) const
{
  double lat = latitude;
  double lon = longitude;
  NormaliseTerrainPosition(lat, lon);
  if (CurrentTile < 0 || !HeaderUsable || Catalogue->FindTile(lat, lon, CurrentTile) != CurrentTile)
    return;
  std::int64_t offset = 0;
  if (LocateGridPoint(Header, lat, lon, offset))
    Posts.Prefetch(offset, Header.TotalRowBytes);
}

template class TGtopo30Reader<CGridFileReads>;
template class TGtopo30Reader<CGridInCache>;
