// ReadHeader and GetHeight on an arbitrary tile. The input is the header text,
// a NUL byte, then the grid file's bytes (no NUL: the header alone, with an
// empty grid). The same tile is written under two neighbouring catalogue names
// so that lookups also change tiles at their common edge. The input's last
// byte also chooses what stands at each of the four names: the file, a link
// to it, or a special file (dangling link, folder, link to a folder, FIFO),
// which must count as missing and never block.
#include "FuzzFiles.h"
#include "terrain/CachedGTOPO30.h"
#include "terrain/GTOPO30.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct CPosition
{
  double Latitude;
  double Longitude;
};

// Positions on, between and beyond the grid points the header describes, and
// fixed ones at the tiles' edges, the poles and the date line.
std::vector<CPosition> PositionsFor(const CTerrainHeader& header)
{
  std::vector<CPosition> positions = {
    {0.5, 1.5},    {39.99, 19.99}, {-10.0, -20.0}, {0.0, 20.0},  {10.0, 19.9999},
    {90.0, 180.0}, {-90.0, -180.0}, {95.0, 10.0},  {0.0, 190.0}, {1e308, -1e308},
    {NAN, 0.0},    {0.0, INFINITY},
  };
  const double x = header.XDim;
  const double y = header.YDim;
  for (double rows : {-1.0, 0.0, 0.5, 1.0, 1.5, static_cast<double>(header.NRows) - 0.5,
                      static_cast<double>(header.NRows)})
    for (double cols : {-1.0, 0.0, 0.25, 1.0, static_cast<double>(header.NCols) - 0.5,
                        static_cast<double>(header.NCols)})
      positions.push_back({header.UlyMap - rows * y, header.UlxMap + cols * x});
  return positions;
}

constexpr int W020N40Index = 15; // E020N40 follows it in the catalogue

// Two bits of the layout byte per file: mostly the file itself (direct or
// through a link), else a special file; the input's size picks which.
EFuzzEntry EntryFor(unsigned layout, int slot, std::size_t size)
{
  switch ((layout >> (2 * slot)) & 3u)
  {
  case 0: return EFuzzEntry::Regular;
  case 1: return EFuzzEntry::LinkToRegular;
  case 2: return size % 2 == 0 ? EFuzzEntry::DanglingLink : EFuzzEntry::Folder;
  default: return size % 2 == 0 ? EFuzzEntry::Fifo : EFuzzEntry::LinkToFolder;
  }
}

bool IsHeightResult(int height, int noData)
{
  // A mean of 16-bit grid values, rounded, stays within the 16-bit range.
  return height == NoHeight || height == noData || (height >= -32768 && height <= 32768);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const CFuzzFolder folder("vorlane-fuzz-terrain");
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t headerSize = nul != nullptr ? static_cast<std::size_t>(nul - data) : size;
  const std::uint8_t* grid = nul != nullptr ? nul + 1 : data + size;
  const std::size_t gridSize = static_cast<std::size_t>(data + size - grid);
  const unsigned layout = size != 0 ? data[size - 1] : 0;
  EFuzzEntry entries[2][2];
  int slot = 0;
  for (const char* name : {"W020N40", "E020N40"})
  {
    const int tile = slot / 2;
    entries[tile][0] = EntryFor(layout, slot++, size);
    entries[tile][1] = EntryFor(layout, slot++, size);
    folder.Place(std::string(name) + ".HDR", entries[tile][0], data, headerSize);
    folder.Place(std::string(name) + ".DEM", entries[tile][1], grid, gridSize);
  }

  CGTOPO30 probe(folder.Dir());
  for (int tile = 0; tile < 2; ++tile)
    FUZZ_CHECK(probe.IsAvailable(W020N40Index + tile) ==
               (IsRegularEntry(entries[tile][0]) && IsRegularEntry(entries[tile][1])));
  bool headerRead = false;
  try
  {
    FUZZ_CHECK(probe.ReadHeader(folder.File("W020N40.HDR")) == IsRegularEntry(entries[0][0]));
    headerRead = IsRegularEntry(entries[0][0]);
  }
  catch (const CTerrainHeaderError& error)
  {
    FUZZ_CHECK(error.HeaderPath() == folder.File("W020N40.HDR"));
  }
  const std::vector<CPosition> positions = PositionsFor(probe.GetHeader());

  // The bulk reader gives the plain reader's heights wherever every tile file
  // is a regular file, with a prefetch of each position before its height
  // (which must change nothing, whatever the header says).
  const bool allRegular = IsRegularEntry(entries[0][0]) && IsRegularEntry(entries[0][1]) &&
                          IsRegularEntry(entries[1][0]) && IsRegularEntry(entries[1][1]);
  for (bool interpolate : {false, true})
  {
    CGTOPO30 reader(folder.Dir());
    CCachedGTOPO30 cached(folder.Dir());
    for (const CPosition& p : positions)
    {
      int height = 0;
      bool thrown = false;
      try
      {
        height = reader.GetHeight(p.Latitude, p.Longitude, interpolate);
        FUZZ_CHECK(IsHeightResult(height, reader.GetHeader().NoData));
      }
      catch (const CTerrainHeaderError&)
      {
        // Only a header that does not read can throw.
        FUZZ_CHECK(!headerRead);
        thrown = true;
      }
      cached.Prefetch(p.Latitude, p.Longitude);
      try
      {
        const int again = cached.GetHeight(p.Latitude, p.Longitude, interpolate);
        FUZZ_CHECK(!allRegular || (!thrown && again == height));
      }
      catch (const CTerrainHeaderError&)
      {
        FUZZ_CHECK(!allRegular || thrown);
      }
    }
  }
  return 0;
}
