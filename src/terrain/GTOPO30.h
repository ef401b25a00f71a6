// CGTOPO30: terrain height above mean sea level from GTOPO30 elevation tiles
// (a text header NAME.HDR and a big-endian 16-bit grid NAME.DEM per tile).
// Positions are degrees, latitude north and longitude east positive; heights
// are whole metres. Failures are values: NoHeight (-10000) when no height
// could be read, the tile's NODATA value for a point without land height.
// A tile file that is not a regular file that opens for reading (a dangling
// link, a folder, a FIFO) counts as missing; nothing here waits on a file.
// The one exception: a malformed number in a tile header throws
// CTerrainHeaderError, which this unit never catches. The reading itself is
// Gtopo30Reader's, with posts read from the file as asked: a thin face kept
// for the operations the tests and the design name.
#pragma once

#include "terrain/Gtopo30Grid.h"
#include "terrain/Gtopo30Reader.h"

#include <memory>
#include <string>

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

  const std::string& GetDirectory() const { return Catalogue->Directory(); }
  int GetCurrentTile() const { return Reader.GetCurrentTile(); }
  bool IsAvailable(int index) const { return Catalogue->IsUsable(index); }
  const CTerrainHeader& GetHeader() const { return Reader.GetHeader(); }

private:
  std::shared_ptr<const CGtopo30Catalogue> Catalogue;
  TGtopo30Reader<CGridFileReads> Reader;
};
