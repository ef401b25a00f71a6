// CTerrainSources on an arbitrary fine tile. The first input byte picks the
// file written from the rest: an SRTM tile (the bytes, then zeros up to the
// full 1201 x 1201 size, so that GDAL takes it), a GeoTIFF, a zipped SRTM
// tile, or a GTOPO30 grid beside a fixed header; both ways of reading then
// answer positions on, between and beyond the tile's posts.
#include "FuzzFiles.h"
#include "terrain/TerrainSources.h"

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr std::uintmax_t SrtmBytes = 1201u * 1201u * 2u;

struct CPosition
{
  double Latitude;
  double Longitude;
};

std::vector<CPosition> PositionsFor(const CTerrainSources& sources)
{
  std::vector<CPosition> positions = {
    {0.5, 0.5},  {0.0, 0.0},   {1.0, 1.0},  {-0.0001, 0.9999}, {90.0, 180.0},
    {NAN, 0.0},  {0.0, INFINITY}, {1e308, -1e308}, {0.25, 0.0004}, {10.5, 10.5},
  };
  for (const CFineTileInfo& t : sources.FineTiles())
    for (double r : {-1.0, 0.0, 0.5, static_cast<double>(t.Rows) - 1.5, static_cast<double>(t.Rows) - 1.0,
                     static_cast<double>(t.Rows) - 0.5, static_cast<double>(t.Rows)})
      for (double c : {-0.5, 0.0, 0.25, static_cast<double>(t.Cols) - 1.0, static_cast<double>(t.Cols) - 0.25})
        positions.push_back({t.Lat0 - r * t.DLat, t.Lon0 + c * t.DLon});
  return positions;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const CFuzzFolder folder("vorlane-fuzz-fine");
  if (size == 0)
    return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Dir()))
    std::filesystem::remove(entry.path());

  const std::uint8_t* body = data + 1;
  const std::size_t bodySize = size - 1;
  switch (data[0] % 4)
  {
  case 0:
  {
    const std::string path = folder.Write("N00E000.hgt", body, bodySize);
    if (bodySize < SrtmBytes)
      std::filesystem::resize_file(path, SrtmBytes);
    break;
  }
  case 1:
    folder.Write("tile.tif", body, bodySize);
    break;
  case 2:
    folder.Write("N00E000.hgt.zip", body, bodySize);
    break;
  default:
  {
    static const char header[] = "NROWS 40\nNCOLS 40\nTOTALROWBYTES 80\nNODATA -9999\n"
                                 "ULXMAP 0.0125\nULYMAP 0.9875\nXDIM 0.025\nYDIM 0.025\n";
    folder.Write("W020N40.HDR", reinterpret_cast<const std::uint8_t*>(header), sizeof header - 1);
    folder.Write("W020N40.DEM", body, bodySize);
    break;
  }
  }

  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    // The same folder again, each height after a prefetch of its position.
    CTerrainSources prefetched(folder.Dir(), reading);
    FUZZ_CHECK(sources.FineTiles().size() + sources.Skipped().size() <= 1);
    for (const CPosition& p : PositionsFor(sources))
    {
      const CTerrainHeight h = sources.GetHeight(p.Latitude, p.Longitude);
      prefetched.Prefetch(p.Latitude, p.Longitude);
      const CTerrainHeight again = prefetched.GetHeight(p.Latitude, p.Longitude);
      FUZZ_CHECK(again.Height == h.Height && again.Source == h.Source);
      // Float posts may hold anything; a height never leaves this range.
      FUZZ_CHECK((h.Height == NoHeight) == h.Source.empty());
      FUZZ_CHECK(h.Height == NoHeight || h.Height == -9999 || std::abs(h.Height) <= 100000);
    }
  }
  return 0;
}
