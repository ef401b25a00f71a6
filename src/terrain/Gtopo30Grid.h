// The GTOPO30 tile format, shared by every reading of it: the catalogue of
// known tiles, the text header NAME.HDR and where a position's grid point
// lies in the big-endian 16-bit grid NAME.DEM. Positions are degrees,
// latitude north and longitude east positive; heights whole metres. A header
// that cannot be opened is a false return; a malformed header number throws
// CTerrainHeaderError.
#pragma once

#include "terrain/TerrainHeight.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

// One entry of the tile catalogue. Limits are degrees; a position on the
// southern or western limit belongs to the tile, one on the northern or
// eastern limit does not.
struct CTileInfo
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
extern const std::array<CTileInfo, TileCount> TileCatalogue;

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

// Reads a header's fields into header; fields it does not name keep their
// values, and those before a bad number are already stored when it throws.
// False, with nothing changed, when the file does not open as a regular file
// (never waiting on it).
bool ReadTerrainHeader(const std::string& path, CTerrainHeader& header);

// Folds latitudes beyond the poles back and brings longitude into
// [-180, 180]; 90, -90, 180 and -180 stay as they are.
void NormaliseTerrainPosition(double& latitude, double& longitude);
