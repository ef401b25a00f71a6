// The map's Natural Earth reader on arbitrary bytes: a TopoJSON file GDAL
// takes apart, then our rings. Either a reason and no shapes, or shapes whose
// points all lie within their boxes, y within the world.
#include "FuzzFiles.h"
#include "map/NaturalEarth.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CNaturalEarth earth = ReadNaturalEarthBytes(bytes);
  if (!earth.Problem.empty())
  {
    FUZZ_CHECK(earth.Land.empty() && earth.Countries.empty());
    return 0;
  }
  FUZZ_CHECK(!earth.Land.empty());
  for (const auto* rings : {&earth.Land, &earth.Countries})
    for (const CMapRing& ring : *rings)
    {
      FUZZ_CHECK(ring.Points.size() >= 3);
      for (const CMapPixel& p : ring.Points)
        FUZZ_CHECK(p.X >= ring.MinX && p.X <= ring.MaxX && p.Y >= ring.MinY && p.Y <= ring.MaxY &&
                   ring.MinY >= 0.0 && ring.MaxY <= 1.0);
    }
  return 0;
}
