// The map's offline tiles on arbitrary bytes. The first input byte picks
// what the rest is: an MBTiles file (opened, its attribution and a few tiles
// read, each tile decoded), or one tile's bytes as a server or a file may
// send them (decoded alone).
#include "FuzzFiles.h"
#include "map/MapTileImage.h"
#include "map/MbTiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const CFuzzFolder folder("vorlane-fuzz-mbtiles");
  if (size == 0)
    return 0;
  const auto* body = reinterpret_cast<const char*>(data + 1);
  const std::size_t bodySize = size - 1;
  std::string problem;
  if (data[0] % 2 == 0)
  {
    const std::string path = folder.Write("tiles.mbtiles", data + 1, bodySize);
    if (auto file = CMbTilesFile::Open(path, problem))
    {
      (void)file->Attribution();
      for (int z = 0; z <= 2; ++z)
        for (int x = 0; x < (1 << z); ++x)
          for (int y = 0; y < (1 << z); ++y)
            (void)file->Tile(z, x, y, problem);
    }
  }
  else
    (void)DecodeMapTile(std::string_view(body, bodySize), problem);
  return 0;
}
