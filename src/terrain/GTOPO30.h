// CGTOPO30: terrain height above mean sea level from GTOPO30 elevation tiles
// (a text header NAME.HDR and a big-endian 16-bit grid NAME.DEM per tile).
// Positions are degrees, latitude north and longitude east positive; heights
// are whole metres. Failures are values: NoHeight (-10000) when no height
// could be read, the tile's NODATA value for a point without land height.
// A tile file that is not a regular file that opens for reading (a dangling
// link, a folder, a FIFO) counts as missing; nothing here waits on a file.
// The one exception: a malformed number in a tile header throws
// CTerrainHeaderError, which this unit never catches.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

// The height value meaning that no height could be read at all, in metres.
inline constexpr int NoHeight = -10000;

// One entry of the tile catalogue. Limits are degrees; a position on the
// southern or western limit belongs to the tile, one on the northern or
// eastern limit does not.
struct TileInfo
{
  char Name[24]; // base name of both files, NUL-terminated
  double LatMin;
  double LatMax;
  double LonMin;
  double LonMax;
};

inline constexpr int TileCount = 35;

// The known tiles in the order they are tried: two regional tiles first, then
// the world-wide set. The first available tile that covers a position wins.
extern const std::array<TileInfo, TileCount> TileCatalogue;

// A header value for a key that has a field but is not a valid number.
class CTerrainHeaderError : public std::runtime_error
{
public:
  CTerrainHeaderError(const std::string& headerPath, const std::string& key,
                      const std::string& text);
  const std::string& HeaderPath() const { return Path; }
  const std::string& OffendingText() const { return Text; }

private:
  std::string Path;
  std::string Text;
};

// What a tile header says about its grid. Fields the header does not name
// keep whatever they held before.
struct CTerrainHeader
{
  int TotalRowBytes = 0; // bytes from one row's start to the next
  int NRows = 0;         // row 0 is the northernmost
  int NCols = 0;         // column 0 is the westernmost
  int NoData = 0;        // grid value of a point without land height
  double UlxMap = 0.0;   // longitude of column 0, degrees
  double UlyMap = 0.0;   // latitude of row 0, degrees
  double XDim = 0.0;     // column spacing, degrees of longitude
  double YDim = 0.0;     // row spacing, degrees of latitude

  // False for a header whose grid cannot be addressed: no lookup may divide
  // by its spacings or seek with its sizes.
  bool HasUsableGrid() const;
};

inline constexpr int GridPointBytes = 2; // one big-endian int16 per grid point

// The grid point every reader takes for a position: row and column counted
// by truncation from the upper-left point, and its byte offset in the grid
// file (which may lie beyond a short file). The position moves onto the
// point. False, with nothing changed, for a position outside the grid. Only
// for a header with a usable grid.
inline bool LocateGridPoint(const CTerrainHeader& header, double& latitude, double& longitude,
                            std::int64_t& offset)
{
  // Compared as doubles first: a far or non-finite position must not reach
  // the conversion to an integer.
  const double row = std::trunc((header.UlyMap - latitude) / header.YDim);
  const double col = std::trunc((longitude - header.UlxMap) / header.XDim);
  if (!(row >= 0.0 && row < header.NRows && col >= 0.0 && col < header.NCols))
    return false;
  const auto r = static_cast<std::int64_t>(row);
  const auto c = static_cast<std::int64_t>(col);
  latitude = header.UlyMap - static_cast<double>(r) * header.YDim;
  longitude = header.UlxMap + static_cast<double>(c) * header.XDim;
  offset = r * header.TotalRowBytes + GridPointBytes * c;
  return true;
}

// The height a grid point's bytes hold (big-endian, two's complement).
inline int GridPointValue(const unsigned char* bytes)
{
  constexpr int BitsPerByte = 8;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((bytes[0] << BitsPerByte) | bytes[1]));
}

class CGTOPO30
{
public:
  static constexpr int NoHeight = ::NoHeight;

  explicit CGTOPO30(const std::string& directory);
  CGTOPO30(const CGTOPO30&) = delete;
  CGTOPO30& operator=(const CGTOPO30&) = delete;
  virtual ~CGTOPO30();

  // Height at the position: interpolated from the four grid points around
  // it, or the raw grid point at or north-west of it. Returns metres, the
  // NODATA value of the tile loaded last, or NoHeight.
  int GetHeight(double latitude, double longitude, bool interpolate);

  // Folds latitudes beyond the poles back and brings longitude into
  // [-180, 180]; 90, -90, 180 and -180 stay as they are.
  static void NormalisePosition(double& latitude, double& longitude);

  // Makes the covering tile current if needed, then reads its grid point.
  // Moves the position onto the grid point whenever one lies in the grid.
  int LookupGridPoint(double& latitude, double& longitude);

  // Reads the current tile's grid point at or north-west of the position.
  int ReadGridPoint(double& latitude, double& longitude);

  // Smallest catalogue index of an available tile covering the position, or -1.
  int FindTile(double latitude, double longitude) const;

  // Directory + "/" + catalogue name + extension (".HDR" or ".DEM").
  std::string TileFileName(int index, const std::string& extension) const;

  // Reads a header into the header fields. False, with nothing changed, when
  // the file cannot be opened; throws CTerrainHeaderError on a bad number.
  bool ReadHeader(const std::string& path);

  const std::string& GetDirectory() const { return Directory; }
  int GetCurrentTile() const { return CurrentTile; }
  bool IsAvailable(int index) const;
  const CTerrainHeader& GetHeader() const { return Header; }

private:
  void ProbeTiles();
  // Marks the tiles whose two files are listed in the folder and open as
  // regular files; false when the folder cannot be listed (then each file is
  // tried by opening it).
  bool ProbeByListing();
  bool CanOpenTileFile(int index, const std::string& extension) const;
  // Opens the tile's file as the catalogue spells it, else in lower case;
  // nullptr when neither opens as a regular file (without ever blocking).
  // pathOut receives the name that was used.
  std::FILE* OpenTileFile(int index, const std::string& extension,
                          std::string* pathOut) const;
  void ReadHeaderFrom(std::FILE* file, const std::string& path);
  void CloseGrid();

  std::string Directory;
  int CurrentTile = -1;
  CTerrainHeader Header;
  std::FILE* GridFile = nullptr;
  std::array<bool, TileCount> Available{};
  bool AnyAvailable = false;
};
