// Elevation tiles finer than GTOPO30, read through GDAL: SRTM tiles
// (N51W001.hgt in either case, 1201 or 3601 posts square, big-endian int16,
// void -32768, also zipped as N51W001.hgt.zip), single-band GeoTIFFs (*.tif,
// int16 or float32) in geographic WGS84 coordinates (e.g. Copernicus DEM) or
// in a projected system (a UTM zone, the National Grid), and ASCII grids
// (*.asc, read as float32, e.g. OS Terrain 50 or LIDAR) with their coordinate
// system in a .prj beside them; an ASCII grid without one is not used.
// Positions are degrees (latitude north, longitude east positive); heights
// metres. Failures are values: a tile that cannot be used comes back with a
// reason, a void post reads as NaN. GDAL's own messages are never printed.
#pragma once

#include "terrain/BatchedReads.h"
#include "terrain/GridProjection.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// What a usable tile is, as learned when it was checked. Post (r, c) sits at
// latitude Lat0 - r * DLat, longitude Lon0 + c * DLon. A projected tile's
// posts lie on its own system's grid instead (Grid* below); its Lat0, Lon0,
// DLat and DLon then spread its posts evenly over the latitudes and
// longitudes it covers (with one spacing more south and east, where its
// neighbour's posts take over), which is what ranking and finding tiles need.
struct CFineTileInfo
{
  std::string File;     // name in the terrain folder, shown as the height source
  std::string Path;     // the folder and the name
  int Rows = 0;
  int Cols = 0;
  double Lat0 = 0.0;   // latitude of row 0's posts (the northernmost), degrees
  double Lon0 = 0.0;   // longitude of column 0's posts (the westernmost), degrees
  double DLat = 0.0;   // row spacing, degrees, > 0
  double DLon = 0.0;   // column spacing, degrees, > 0
  bool HasNoData = false;
  double NoData = 0.0; // the band's no-data value, when HasNoData
  bool WholeMetres = false; // posts stored as Int16 (else Float32)

  // For a projected tile (else nullptr): post (r, c) sits at x = GridX0 +
  // c * GridDX, y = GridY0 - r * GridDY in the system's units. The
  // projection is shared by the copies of this info: one thread only.
  std::shared_ptr<const CGridProjection> Projection;
  double GridX0 = 0.0;
  double GridY0 = 0.0;
  double GridDX = 0.0;
  double GridDY = 0.0;
  std::string Spacing; // "50 m" (or "2 x 1 m"), shown with the file's name
};

// The height's source text for a tile: its name, and for a projected tile
// its post spacing ("SU00.asc (50 m)").
std::string FineTileSource(const CFineTileInfo& info);

// All posts of a tile, row by row from the north, in one of two forms. A
// whole-metre tile stays 16-bit, with its voids as NarrowVoid, so that twice
// as many posts stay in the processor's caches (random points over a tile
// are bound by memory); it is widened to floats only when it holds a real
// post of NarrowVoid's value. Float tiles keep voids as NaN.
struct CFinePosts
{
  static constexpr std::int16_t NarrowVoid = std::numeric_limits<std::int16_t>::min();
  std::vector<std::int16_t> Narrow;
  std::vector<float> Wide;

  // The post at row * cols + col, NaN for a void.
  float At(std::size_t index) const
  {
    if (Wide.empty())
    {
      const std::int16_t value = Narrow[index];
      return value == NarrowVoid ? std::numeric_limits<float>::quiet_NaN()
                                 : static_cast<float>(value);
    }
    return Wide[index];
  }
  // Where the post at index lies, for a prefetch.
  const void* Address(std::size_t index) const
  {
    return Wide.empty() ? static_cast<const void*>(Narrow.data() + index)
                        : static_cast<const void*>(Wide.data() + index);
  }
  std::size_t Bytes() const
  {
    return Narrow.size() * sizeof(std::int16_t) + Wide.size() * sizeof(float);
  }
};

// Name tests (either case): "N51W001.hgt", "n51w001.hgt.zip"; "*.tif", "*.tiff"
// but the OSTN15 grid file (Ostn15GridFileName), which is no elevation tile.
bool IsSrtmTileName(const std::string& name);
bool IsGeoTiffTileName(const std::string& name);
// A Copernicus DEM tile's name, either case: "Copernicus_DSM_COG_10_N51_00_W002_00_DEM.tif"
// (1 arc-second), "..._COG_30_..." (3 arc-second), the same without "COG_", or
// ending ".tiff". Such a tile is a GeoTIFF too.
bool IsCopernicusTileName(const std::string& name);
// The whole-degree cell an SRTM or Copernicus name gives: the latitude and
// longitude of its south-west corner (N51W001: 51, -1), within -90..89 and
// -180..179. False for any other name, or a cell off the globe.
bool TileNameCell(const std::string& name, int& latitude, int& longitude);
// "*.asc" in any case; its coordinate system is in the same stem's ".prj"
// (or ".PRJ"), named by AsciiGridPrjNames.
bool IsAsciiGridName(const std::string& name);
bool IsAnyFineTileName(const std::string& name);
std::vector<std::string> AsciiGridPrjNames(const std::string& name);
// Why a name that looks like elevation data is not read (a format not read
// here: DTED, BIL, ERDAS, XYZ points...; an SRTM file misnamed), so that it
// is passed over with a word, never in silence; empty for any other name.
std::string UnreadElevationReason(const std::string& name);

// Checks the file named name in directory: a regular file this user may read
// that GDAL reads as one band of int16 or float32 posts on a plain north-up
// grid, geographic or in a projected system PROJ transforms to (and, for an
// SRTM name, 1201 or 3601 posts square; zipped, one that unpacks whole; an
// ASCII grid at most MaxAsciiGridBytes, long enough for its posts, with a
// readable .prj of at most MaxPrjBytes beside it, opened the same careful
// way and read here, never by GDAL). False with a reason otherwise. Every reading of a tile opens
// it once, by name, without waiting, and GDAL reads that open file: nothing
// but a regular file is ever read, whatever the name becomes meanwhile.
inline constexpr long long MaxAsciiGridBytes = 1LL << 30; // bytes: a 1 m, 5 km LIDAR tile is ~200 MB
inline constexpr long long MaxPrjBytes = 64LL << 10;       // bytes
// Most posts a usable tile has: 256 MiB as floats, four 1 arc-second tiles.
inline constexpr long long MaxFineTilePosts = 64LL << 20;
bool InspectFineTile(const std::string& directory, const std::string& name, CFineTileInfo& info,
                     std::string& reason);

// All posts of a tile; false (and posts empty) when GDAL cannot read them or
// reports an error while reading.
bool ReadWholeFineTile(const CFineTileInfo& info, CFinePosts& posts);

// An uncompressed SRTM tile's posts read straight from its file, a few rows
// at a time (big-endian int16, row by row from the north, as GDAL reads
// them), so that a tile asked for a few posts is never read whole. The file
// is opened once, without waiting, and must be exactly the size of its
// posts; a tile GDAL has checked (InspectFineTile) gives the same posts
// either way.
bool IsRawSrtmTile(const CFineTileInfo& info);
class CRawSrtmFile
{
public:
  explicit CRawSrtmFile(const CFineTileInfo& info);
  ~CRawSrtmFile();
  CRawSrtmFile(const CRawSrtmFile&) = delete;
  CRawSrtmFile& operator=(const CRawSrtmFile&) = delete;

  bool IsOpen() const { return Fd >= 0; }
  // Rows [firstRow, firstRow + rows) as the file holds them (two bytes a
  // post), bytes resized to fit; false when they cannot be read.
  bool ReadRawRows(int firstRow, int rows, std::vector<unsigned char>& bytes) const;
  // The same rows as one read of a batch (BatchedReads.h), bytes resized to
  // fit; false when the rows lie beyond the tile or the file is not open.
  bool BatchRawRows(int firstRow, int rows, std::vector<unsigned char>& bytes, CBatchedRead& read) const;

private:
  CFineTileInfo Info;
  int Fd = -1;
};

// A post of such rows in metres, NaN for a void, as the tile read whole
// gives it: post is the index of its first byte's pair.
class CRawSrtmPosts
{
public:
  explicit CRawSrtmPosts(const CFineTileInfo& info);
  float At(const unsigned char* bytes, std::size_t post) const
  {
    const auto value = static_cast<std::int16_t>(
        static_cast<std::uint16_t>((bytes[2 * post] << 8) | bytes[2 * post + 1]));
    const auto metres = static_cast<float>(value);
    return value == SrtmVoidPost || (HasNoData && metres == NoData)
               ? std::numeric_limits<float>::quiet_NaN()
               : metres;
  }

private:
  static constexpr std::int16_t SrtmVoidPost = -32768;
  bool HasNoData = false;
  float NoData = 0.0F;
};

class CTileHandle;

// One tile held open for reading single posts (the window's way: a few posts
// per request, no whole tile in memory).
class CFineTileReader
{
public:
  explicit CFineTileReader(const CFineTileInfo& info);
  ~CFineTileReader();
  CFineTileReader(const CFineTileReader&) = delete;
  CFineTileReader& operator=(const CFineTileReader&) = delete;

  bool IsOpen() const { return Dataset != nullptr || WholeTile; }
  // False when the post cannot be read (GDAL reported an error); value is NaN
  // for a void post.
  bool ReadPost(int row, int col, float& value);

private:
  CFineTileInfo Info;
  std::unique_ptr<CTileHandle> File; // the open file GDAL reads, kept while it does
  void* Dataset = nullptr;           // GDALDatasetH
  // An ASCII grid is read whole, at the first post asked for: GDAL finds a
  // row of one only by reading every row before it, and on a damaged file
  // that search repeats itself without end.
  bool WholeTile = false;
  bool WholeRead = false;
  CFinePosts Whole;
};
