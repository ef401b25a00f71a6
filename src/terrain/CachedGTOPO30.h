// CCachedGTOPO30: GTOPO30 heights for many points, with each tile's grid file
// memory-mapped once and kept in a CTileCache: the one GTOPO30 reading
// (Gtopo30Reader.h) over whole grids in memory, so its heights are exactly
// CGTOPO30's. A tile whose header or grid is not a regular file (a FIFO, a
// folder, a dangling link) is passed over like a missing tile, so the next
// catalogue tile serves; it is listed by Skipped(). Positions are degrees;
// heights whole metres, NoHeight (-10000) or the NODATA value of the header
// read last. A malformed header number throws CTerrainHeaderError.
#pragma once

#include "terrain/GTOPO30.h"
#include "terrain/Gtopo30Reader.h"
#include "terrain/SkippedTile.h"
#include "terrain/TileCache.h"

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
  int GetHeight(double latitude, double longitude, bool interpolate)
  {
    return Reader.GetHeight(latitude, longitude, interpolate).Value;
  }
  // Changes no result and reads no file: when the position's tile is the
  // one in hand, asks for the grid points GetHeight will read.
  void Prefetch(double latitude, double longitude) const { Reader.Prefetch(latitude, longitude); }

  // Smallest catalogue index of a usable tile covering the position, or -1.
  int FindTile(double latitude, double longitude) const
  {
    return Catalogue->FindTile(latitude, longitude, Reader.GetCurrentTile());
  }
  // FindTile of the last GetHeight's position, normalised as CGTOPO30 does.
  int GetFirstTile() const { return Reader.GetFirstTile(); }

  bool AnyTile() const { return Catalogue->AnyUsable(); }
  const std::vector<CSkippedTile>& Skipped() const { return Catalogue->Skipped(); }
  const CTerrainHeader& GetHeader() const { return Reader.GetHeader(); }

private:
  std::shared_ptr<const CGtopo30Catalogue> Catalogue;
  TGtopo30Reader<CGridInCache> Reader;
};
