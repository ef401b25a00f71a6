#include "terrain/CachedGTOPO30.h"

#include "terrain/GridInterpolation.h"
#include "terrain/TileFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const std::string HeaderExtension = ".HDR";
const std::string GridExtension = ".DEM";

std::string LowerCase(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Overlaps(const TileInfo& a, const TileInfo& b)
{
  return a.LatMin < b.LatMax && b.LatMin < a.LatMax && a.LonMin < b.LonMax &&
         b.LonMin < a.LonMax;
}

} // namespace

// A grid file mapped read-only; an empty file maps to nothing and reads as
// beyond its end everywhere.
class CCachedGTOPO30::CMappedGrid : public CCachedTile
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

CCachedGTOPO30::CCachedGTOPO30(const std::string& directory, std::shared_ptr<CTileCache> cache)
  : HeaderReader(directory), Cache(cache != nullptr ? std::move(cache)
                                                    : std::make_shared<CTileCache>())
{
  // The catalogue spelling first, then lower case, as CGTOPO30 opens them;
  // only a regular file may be used.
  auto resolve = [&](int index, const std::string& extension, std::string& path) {
    const std::string exact = HeaderReader.TileFileName(index, extension);
    const std::string lower = directory + "/" + LowerCase(TileCatalogue[index].Name + extension);
    CSkippedTile bad;
    for (const std::string& candidate : {exact, lower})
    {
      std::string why;
      const ETileFileKind kind = CheckTileFile(candidate, &why);
      if (kind == ETileFileKind::Regular)
      {
        path = candidate;
        return true;
      }
      if (kind != ETileFileKind::Missing && bad.File.empty())
        bad = {TileFileBaseName(candidate), why};
    }
    if (!bad.File.empty())
      SkippedTiles.push_back(bad);
    return false;
  };

  // Every catalogue tile is looked at, not only those the plain reader takes:
  // it passes over a tile file that is no regular file without a word, and
  // such a file is reported here.
  for (int index = 0; index < TileCount; ++index)
  {
    // Both files are checked so that each bad one is reported.
    const bool header = resolve(index, HeaderExtension, HeaderPath[index]);
    const bool grid = resolve(index, GridExtension, GridPath[index]);
    Usable[index] = header && grid;
    AnyUsable = AnyUsable || Usable[index];
  }
  for (int index = 0; index < TileCount; ++index)
  {
    FirstClaim[index] = true;
    for (int earlier = 0; earlier < index; ++earlier)
      if (Usable[earlier] && Overlaps(TileCatalogue[earlier], TileCatalogue[index]))
        FirstClaim[index] = false;
  }
}

int CCachedGTOPO30::FindTile(double latitude, double longitude) const
{
  if (!AnyUsable)
    return -1;
  auto covers = [&](int index) {
    const TileInfo& tile = TileCatalogue[index];
    return tile.LatMin <= latitude && latitude < tile.LatMax && tile.LonMin <= longitude &&
           longitude < tile.LonMax;
  };
  if (CurrentTile >= 0 && FirstClaim[CurrentTile] && covers(CurrentTile))
    return CurrentTile;
  for (int index = 0; index < TileCount; ++index)
    if (Usable[index] && covers(index))
      return index;
  return -1;
}

std::shared_ptr<const CCachedGTOPO30::CMappedGrid>
CCachedGTOPO30::LoadGrid(const std::string& path)
{
  const std::string key = "GTOPO30:" + path;
  if (auto cached = Cache->Find(key))
    return std::static_pointer_cast<const CMappedGrid>(cached);

  long long bytes = 0;
  const int fd = OpenRegularFile(AT_FDCWD, path, &bytes);
  if (fd < 0)
    return nullptr;
  const auto size = static_cast<std::size_t>(bytes);
  const unsigned char* data = nullptr;
  if (size > 0)
  {
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
    {
      ::close(fd);
      return nullptr;
    }
    data = static_cast<const unsigned char*>(mapped);
  }
  ::close(fd);
  auto grid = std::make_shared<const CMappedGrid>(data, size);
  Cache->Insert(key, grid);
  return grid;
}

int CCachedGTOPO30::LookupGridPoint(double& latitude, double& longitude, int tile)
{
  if (tile < 0)
    return NoHeight;

  if (tile != CurrentTile)
  {
    try
    {
      if (!HeaderReader.ReadHeader(HeaderPath[tile]))
        return NoHeight;
    }
    catch (const CTerrainHeaderError&)
    {
      Grid.reset();
      CurrentTile = -1;
      Header = HeaderReader.GetHeader();
      HeaderUsable = Header.HasUsableGrid();
      throw;
    }
    Header = HeaderReader.GetHeader();
    HeaderUsable = Header.HasUsableGrid();
    Grid.reset();
    CurrentTile = -1;
    Grid = LoadGrid(GridPath[tile]);
    if (Grid == nullptr)
      return NoHeight;
    CurrentTile = tile;
  }
  return ReadGridPoint(latitude, longitude);
}

int CCachedGTOPO30::ReadGridPoint(double& latitude, double& longitude) const
{
  if (Grid == nullptr || !HeaderUsable)
    return NoHeight;

  std::int64_t offset = 0;
  if (!LocateGridPoint(Header, latitude, longitude, offset))
    return NoHeight;
  if (static_cast<std::uint64_t>(offset) + GridPointBytes > Grid->Size)
    return NoHeight; // beyond the end of a short grid file
  return GridPointValue(Grid->Data + offset);
}

void CCachedGTOPO30::Prefetch(double latitude, double longitude) const
{
  double lat = latitude;
  double lon = longitude;
  CGTOPO30::NormalisePosition(lat, lon);
  if (CurrentTile < 0 || Grid == nullptr || !HeaderUsable || FindTile(lat, lon) != CurrentTile)
    return;
  std::int64_t offset = 0;
  if (!LocateGridPoint(Header, lat, lon, offset))
    return;
  // The point's row and the one below it, where they lie within the file.
  for (const std::int64_t at : {offset, offset + Header.TotalRowBytes})
    if (at >= 0 && static_cast<std::uint64_t>(at) < Grid->Size)
      __builtin_prefetch(Grid->Data + at);
}

int CCachedGTOPO30::GetHeight(double latitude, double longitude, bool interpolate)
{
  double lat = latitude;
  double lon = longitude;
  CGTOPO30::NormalisePosition(lat, lon);
  FirstTile = FindTile(lat, lon);
  if (!interpolate)
    return LookupGridPoint(lat, lon, FirstTile);
  bool first = true;
  return InterpolateGridHeight(lat, lon, Header, Diagonal, [&](double& pointLat, double& pointLon) {
    const int tile = first ? FirstTile : FindTile(pointLat, pointLon);
    first = false;
    // The tile in hand is read in place; the four reads can then overlap.
    return tile >= 0 && tile == CurrentTile ? ReadGridPoint(pointLat, pointLon)
                                            : LookupGridPoint(pointLat, pointLon, tile);
  });
}
