// The one GTOPO30 reading, in three parts: the catalogue (which tiles of a
// folder can be used, found with one listing, and which tile files were
// passed over and why), the header and grid-point lookup with interpolation
// (TGtopo30Reader), and a source of posts chosen once when a reader is made:
// CGridFileReads reads the two bytes of each point from the file as asked
// (one height per request), CGridInCache maps whole grid files and keeps them
// in a CTileCache (many heights). Positions are degrees; heights whole metres,
// NoHeight (-10000) or the NODATA value of the header read last. A tile file
// that is not a readable regular file counts as missing; nothing here waits
// on a file. A malformed header number throws CTerrainHeaderError.
#pragma once

#include "terrain/GridInterpolation.h"
#include "terrain/Gtopo30Grid.h"
#include "terrain/SkippedTile.h"
#include "terrain/TileCache.h"
#include "terrain/TileFile.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The usable tiles of a folder, fixed when made: a tile is usable when both
// its files are readable regular files (or links to them), spelt as the
// catalogue has them or in lower case (the catalogue spelling wins).
class CGtopo30Catalogue
{
public:
  // Lists the folder itself; the other form takes a listing already made.
  // A folder that cannot be listed has each name looked up in turn.
  explicit CGtopo30Catalogue(const std::string& directory);
  CGtopo30Catalogue(const std::string& directory, const CFolderListing& listing);

  const std::string& Directory() const { return Folder; }
  bool IsUsable(int index) const { return index >= 0 && index < TileCount && Usable[index]; }
  bool AnyUsable() const { return AnyTile; }
  // The files of a usable tile, as found.
  std::string HeaderPath(int index) const;
  std::string GridPath(int index) const;

  // Smallest catalogue index of a usable tile covering the position, or -1.
  // current, the usable tile a reader has in hand (or -1), spares the walk
  // when no earlier tile overlaps it.
  int FindTile(double latitude, double longitude, int current = -1) const;

  // Tile files that exist but cannot serve (a FIFO, a folder, a dangling
  // link), each with its reason; a missing or unreadable file is not listed.
  const std::vector<CSkippedTile>& Skipped() const { return SkippedFiles; }

private:
  void Resolve(const CFolderListing& listing);

  std::string Folder;
  // Which spelling of each file was found, by number in the list of names.
  std::array<int, TileCount> HeaderName{};
  std::array<int, TileCount> GridName{};
  std::array<bool, TileCount> Usable{};
  // True when no usable tile earlier in the catalogue overlaps this one.
  std::array<bool, TileCount> FirstClaim{};
  bool AnyTile = false;
  std::vector<CSkippedTile> SkippedFiles;
};

// Posts read from the open grid file as they are asked for: only the block
// read last is held, which serves the point beside it as a stream's buffer
// would. One thread only.
class CGridFileReads
{
public:
  CGridFileReads() = default;
  CGridFileReads(CGridFileReads&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
  CGridFileReads& operator=(CGridFileReads&&) = delete;
  CGridFileReads(const CGridFileReads&) = delete;
  ~CGridFileReads() { Close(); }

  // Opens the grid file in place of the one held; false when it does not
  // open as a regular file.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return Fd >= 0; }
  // The grid point at the byte offset; false beyond the end of the file.
  bool Read(std::int64_t offset, int& value) const;
  void Prefetch(std::int64_t, std::int64_t) const {}

private:
  static constexpr std::int64_t BlockBytes = 4096;
  int Fd = -1;
  // The block read last: its offset in the file and how many bytes it holds.
  mutable std::int64_t BlockStart = 0;
  mutable std::int64_t BlockLength = 0;
  mutable unsigned char Block[BlockBytes];
};

// Whole grid files mapped read-only and kept in a cache shared with other
// readers; a file is mapped once for as long as the cache keeps it.
class CGridInCache
{
public:
  // Without a cache, makes its own with the default budget.
  explicit CGridInCache(std::shared_ptr<CTileCache> cache = nullptr);

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return Grid != nullptr; }
  bool Read(std::int64_t offset, int& value) const
  {
    if (static_cast<std::uint64_t>(offset) + GridPointBytes > Size)
      return false; // beyond the end of a short grid file
    value = GridPointValue(Data + offset);
    return true;
  }
  // Asks for the point's row and the one below it, where they are in the file.
  void Prefetch(std::int64_t offset, std::int64_t rowBytes) const;

private:
  class CMappedGrid;
  std::shared_ptr<CTileCache> Cache;
  std::shared_ptr<const CMappedGrid> Grid;
  const unsigned char* Data = nullptr;
  std::size_t Size = 0;
};

// A GTOPO30 height with the catalogue index of the tile that the position
// itself falls in (-1 when none does, though a neighbour point may).
struct CGtopo30Height
{
  CGridHeight Height;
  int Tile = -1;
};

// What a terrain source asks of a GTOPO30 reader, whichever posts it reads.
class CGtopo30Heights
{
public:
  virtual ~CGtopo30Heights() = default;
  // Interpolated from the four grid points around the position.
  virtual CGtopo30Height Height(double latitude, double longitude) = 0;
  // Changes no result and reads no file: when the position's tile is the
  // one in hand, asks for the grid points Height will read.
  virtual void Prefetch(double latitude, double longitude) const = 0;
  virtual const std::vector<CSkippedTile>& Skipped() const = 0;
};

// The catalogue's tiles, one in hand at a time, read through TPosts
// (CGridFileReads or CGridInCache).
template <class TPosts>
class TGtopo30Reader final : public CGtopo30Heights
{
public:
  TGtopo30Reader(std::shared_ptr<const CGtopo30Catalogue> catalogue, TPosts posts);
  TGtopo30Reader(const TGtopo30Reader&) = delete;
  TGtopo30Reader& operator=(const TGtopo30Reader&) = delete;

  CGtopo30Height Height(double latitude, double longitude) override;
  void Prefetch(double latitude, double longitude) const override;
  const std::vector<CSkippedTile>& Skipped() const override { return Catalogue->Skipped(); }

  // Interpolated, or the raw grid point at or north-west of the position.
  CGridHeight GetHeight(double latitude, double longitude, bool interpolate);
  // Makes the covering tile current if needed, then reads its grid point;
  // moves the position onto the point whenever one lies in the grid.
  int LookupGridPoint(double& latitude, double& longitude);
  // Reads the grid point of the tile in hand.
  int ReadGridPoint(double& latitude, double& longitude) const;
  // Reads a header into the header fields; false, with nothing changed, when
  // it cannot be opened.
  bool ReadHeader(const std::string& path);

  const CGtopo30Catalogue& GetCatalogue() const { return *Catalogue; }
  int GetCurrentTile() const { return CurrentTile; }
  // The tile the position of the last GetHeight falls in, or -1.
  int GetFirstTile() const { return FirstTile; }
  const CTerrainHeader& GetHeader() const { return Header; }

private:
  // tile: the catalogue's tile for the position, which the caller has at hand.
  int LookupGridPoint(double& latitude, double& longitude, int tile);

  std::shared_ptr<const CGtopo30Catalogue> Catalogue;
  TPosts Posts;
  int CurrentTile = -1;
  int FirstTile = -1;
  CTerrainHeader Header;
  // Header.HasUsableGrid(), kept beside Header whenever a tile is loaded.
  bool HeaderUsable = false;
  CCellDiagonal Diagonal;
};

extern template class TGtopo30Reader<CGridFileReads>;
extern template class TGtopo30Reader<CGridInCache>;
