// CTerrainSources on an arbitrary ASCII grid and .prj. After an odd first
// byte the grid's bytes run to the first NUL and the .prj's follow it; an
// even first byte gives all the rest to the grid and a fixed good National
// Grid .prj beside it, so that damaged grids are reached with a usable system. Both ways of reading then
// answer positions over and around the grid's footprint.
#include "FuzzFiles.h"
#include "terrain/TerrainSources.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr char NationalGridPrj[] =
  "PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\","
  "SPHEROID[\"Airy_1830\",6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],"
  "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
  "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\",-100000.0],"
  "PARAMETER[\"Central_Meridian\",-2.0],PARAMETER[\"Scale_Factor\",0.9996012717],"
  "PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]";

struct CPosition
{
  double Latitude;
  double Longitude;
};

std::vector<CPosition> PositionsFor(const CTerrainSources& sources)
{
  std::vector<CPosition> positions = {{51.0, -1.9}, {0.0, 0.0}, {NAN, 0.0}, {90.0, 180.0}};
  for (const CFineTileInfo& t : sources.FineTiles())
    for (double r : {-0.5, 0.0, 0.5, t.Rows / 2.0, t.Rows - 1.0, static_cast<double>(t.Rows)})
      for (double c : {-0.5, 0.0, 0.25, t.Cols / 2.0, t.Cols - 1.0, static_cast<double>(t.Cols)})
        positions.push_back({t.Lat0 - r * t.DLat, t.Lon0 + c * t.DLon});
  return positions;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const CFuzzFolder folder("vorlane-fuzz-ascii");
  if (size == 0)
    return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Dir()))
    std::filesystem::remove(entry.path());

  const std::uint8_t* body = data + 1;
  const std::size_t bodySize = size - 1;
  if (data[0] % 2 == 0)
  {
    folder.Write("grid.asc", body, bodySize);
    folder.Write("grid.prj", reinterpret_cast<const std::uint8_t*>(NationalGridPrj),
                 sizeof NationalGridPrj - 1);
  }
  else
  {
    std::size_t split = 0;
    while (split < bodySize && body[split] != 0)
      ++split;
    folder.Write("grid.asc", body, split);
    if (split < bodySize)
      folder.Write("grid.prj", body + split + 1, bodySize - split - 1);
  }

  for (ETerrainReading reading : {ETerrainReading::Cached, ETerrainReading::PerRequest})
  {
    CTerrainSources sources(folder.Dir(), reading);
    FUZZ_CHECK(sources.FineTiles().size() + sources.Skipped().size() == 1);
    for (const CPosition& p : PositionsFor(sources))
    {
      const CTerrainHeight h = sources.GetHeight(p.Latitude, p.Longitude);
      FUZZ_CHECK((h.Height == NoHeight) == h.Source.empty());
      FUZZ_CHECK(h.Height == NoHeight || std::abs(h.Height) <= 100000);
    }
    // Said once, however often it was asked and failed.
    FUZZ_CHECK(sources.Skipped().size() <= 1);
  }
  return 0;
}
