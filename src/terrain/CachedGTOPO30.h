// CCachedGTOPO30: GTOPO30 heights for many points, with each tile's grid file
// memory-mapped once and kept in a CTileCache. It gives exactly CGTOPO30's
// heights (same tile choice, header reading, interpolation and rounding) for
// tiles whose files are regular files. A tile whose header or grid is not a
// regular file (a FIFO, a folder, a dangling link) is passed over like a
// missing tile, so the next catalogue tile serves; it is listed by Skipped().
// Positions are degrees; heights whole metres, NoHeight (-10000) or the NODATA
// value of the header read last. A malformed header number throws
// CTerrainHeaderError, as CGTOPO30 does.
#pragma once

#include "terrain/GTOPO30.h"
#include "terrain/GridInterpolation.h"
#include "terrain/SkippedTile.h"
#include "terrain/TileCache.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CCachedGTOPO30
{
public:
  // A cache may be shared with other readers; without one, the reader makes
  // its own with the default budget.
  explicit CCachedGTOPO30(const std::string& directory,
                          std::shared_ptr<CTileCache> cache = nullptr);
  CCachedGTOPO30(const CCachedGTOPO30&) = delete;
  CCachedGTOPO30& operator=(const CCachedGTOPO30&) = delete;

  // As CGTOPO30::GetHeight.
  int GetHeight(double latitude, double longitude, bool interpolate);
  // Changes no result and reads no file: when the position's tile is the
  // one in hand, asks for the grid points GetHeight will read.
  void Prefetch(double latitude, double longitude) const;

  // Smallest catalogue index of a usable tile covering the position, or -1.
  int FindTile(double latitude, double longitude) const;
  // FindTile of the last GetHeight's position, normalised as CGTOPO30 does.
  int GetFirstTile() const { return FirstTile; }

  bool AnyTile() const { return AnyUsable; }
  const std::vector<CSkippedTile>& Skipped() const { return SkippedTiles; }
  const CTerrainHeader& GetHeader() const { return Header; }

private:
  class CMappedGrid;
  // tile: FindTile of the position, which the caller has at hand.
  int LookupGridPoint(double& latitude, double& longitude, int tile);
  int ReadGridPoint(double& latitude, double& longitude) const;
  std::shared_ptr<const CMappedGrid> LoadGrid(const std::string& path);

  // Reads headers with CGTOPO30's own reader, so that a header lacking a key
  // keeps the previous tile's value exactly as there.
  CGTOPO30 HeaderReader;
  std::shared_ptr<CTileCache> Cache;
  std::array<std::string, TileCount> HeaderPath;
  std::array<std::string, TileCount> GridPath;
  std::array<bool, TileCount> Usable{};
  // True when no usable tile earlier in the catalogue overlaps this one, so a
  // position inside it needs no catalogue walk.
  std::array<bool, TileCount> FirstClaim{};
  bool AnyUsable = false;
  std::vector<CSkippedTile> SkippedTiles;

  int CurrentTile = -1;
  int FirstTile = -1;
  CCellDiagonal Diagonal;
  CTerrainHeader Header;
  // Header.HasUsableGrid(), kept beside Header wherever it is assigned so a
  // point need not check the header again (tests/terrain's cached tests).
  bool HeaderUsable = false;
  std::shared_ptr<const CMappedGrid> Grid;
};
