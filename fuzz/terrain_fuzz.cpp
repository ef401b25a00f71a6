// ReadHeader and GetHeight on an arbitrary tile. The input is the header text,
// a NUL byte, then the grid file's bytes (no NUL: the header alone, with an
// empty grid). The same tile is written under two neighbouring catalogue names
// so that lookups also change tiles at their common edge.
#include "FuzzFiles.h"
#include "terrain/GTOPO30.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct SPosition
{
  double Latitude;
  double Longitude;
};

// Positions on, between and beyond the grid points the header describes, and
// fixed ones at the tiles' edges, the poles and the date line.
std::vector<SPosition> PositionsFor(const CTerrainHeader& header)
{
  std::vector<SPosition> positions = {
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
  for (const char* name : {"W020N40", "E020N40"})
  {
    folder.Write(std::string(name) + ".HDR", data, headerSize);
    folder.Write(std::string(name) + ".DEM", grid, gridSize);
  }

  CGTOPO30 probe(folder.Dir());
  bool headerRead = false;
  try
  {
    FUZZ_CHECK(probe.ReadHeader(folder.File("W020N40.HDR")));
    headerRead = true;
  }
  catch (const CTerrainHeaderError& error)
  {
    FUZZ_CHECK(error.HeaderPath() == folder.File("W020N40.HDR"));
  }
  const std::vector<SPosition> positions = PositionsFor(probe.GetHeader());

  for (bool interpolate : {false, true})
  {
    CGTOPO30 reader(folder.Dir());
    for (const SPosition& p : positions)
    {
      try
      {
        const int height = reader.GetHeight(p.Latitude, p.Longitude, interpolate);
        FUZZ_CHECK(IsHeightResult(height, reader.GetHeader().NoData));
      }
      catch (const CTerrainHeaderError&)
      {
        // Only a header that does not read can throw.
        FUZZ_CHECK(!headerRead);
      }
    }
  }
  return 0;
}
