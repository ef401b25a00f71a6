// The tile extents a folder's readers remember, read from arbitrary bytes:
// as text, whatever is read writes back to the same entries and text; as the
// cache file of a folder of two GeoTIFFs (where "@FOLDER@" in the input
// stands for the folder's real path as the file names it, and "@ID@" for the
// first tile's file identity, so that the file and its entries can match),
// the heights once every tile is checked, the tiles and the files passed
// over are those of a reader without a cache, and a height found anywhere
// before is one the file gives.
#include "FuzzFiles.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileExtentCache.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

namespace
{
const std::string DataDir = VORLANE_DATA_DIR;

struct CPosition
{
  double Latitude;
  double Longitude;
};
// On the sample GeoTIFFs, beside them, between them and far away.
constexpr CPosition Positions[] = {{36.6225, -84.29}, {36.5452, -84.2974}, {36.452, -84.1886},
                                   {36.7325, -84.41333}, {36.5, -84.25},   {0.5, 0.5},
                                   {56.6225, -64.29},   {36.0, -84.0},    {-36.6, 84.3}};

std::string IdentityText(const std::string& path)
{
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0)
    std::abort();
  return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " +
         std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + " " +
         std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ctim.tv_sec) + " " +
         std::to_string(info.st_ctim.tv_nsec);
}

bool SameHeight(const CTerrainHeight& a, const CTerrainHeight& b)
{
  return a.Kind == b.Kind && a.Height == b.Height && a.Source == b.Source;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const CFuzzFolder home("vorlane-fuzz-cache-home");
  static const CFuzzFolder folder("vorlane-fuzz-extents");
  static const std::string real = std::filesystem::canonical(folder.Dir()).string();
  static const std::string identity = [] {
    ::setenv("XDG_CACHE_HOME", home.Dir().c_str(), 1);
    for (const char* name : {"jacksboro_east.tif", "jacksboro_west.tif"})
      std::filesystem::copy_file(DataDir + "/" + name, folder.File(name));
    return IdentityText(folder.File("jacksboro_east.tif"));
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<CRememberedTile> tiles;
  if (ReadTileExtentText(text, real, tiles))
  {
    const std::string again = TileExtentText(real, tiles);
    std::vector<CRememberedTile> reread;
    FUZZ_CHECK(ReadTileExtentText(again, real, reread));
    FUZZ_CHECK(reread.size() == tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i)
      FUZZ_CHECK(SameRememberedTile(reread[i], tiles[i]));
    FUZZ_CHECK(TileExtentText(real, reread) == again);
  }

  // A text that begins as the file does is sealed here with its sum, so
  // that the fuzzer reaches past it; any other is written as it is.
  std::string cacheText = text;
  for (std::size_t at; (at = cacheText.find("@ID@")) != std::string::npos;)
    cacheText.replace(at, 4, identity);
  const std::string named = std::to_string(real.size()) + ":" + real;
  for (std::size_t at; (at = cacheText.find("@FOLDER@")) != std::string::npos;)
    cacheText.replace(at, 8, named);
  if (cacheText.rfind("vorlane tile extents 1\n", 0) == 0)
    cacheText = SealedTileExtentText(cacheText);

  std::vector<CTerrainHeight> before;
  std::vector<CTerrainHeight> settled;
  std::vector<CFineTileInfo> fine;
  std::vector<CSkippedTile> skipped;
  {
    CTileExtentCache cache(folder.Dir());
    FUZZ_CHECK(!cache.File().empty());
    std::ofstream(cache.File(), std::ios::binary | std::ios::trunc) << cacheText;
  }
  {
    CTerrainSources sources(folder.Dir());
    for (const CPosition& p : Positions)
      before.push_back(sources.GetHeight(p.Latitude, p.Longitude));
    fine = sources.FineTiles();
    skipped = sources.Skipped();
    for (const CPosition& p : Positions)
      settled.push_back(sources.GetHeight(p.Latitude, p.Longitude));
  }
  ::setenv("XDG_CACHE_HOME", "/nonexistent/vorlane-fuzz", 1);
  CTerrainSources plain(folder.Dir());
  ::setenv("XDG_CACHE_HOME", home.Dir().c_str(), 1);
  FUZZ_CHECK(plain.FineTiles().size() == fine.size());
  for (std::size_t i = 0; i < fine.size(); ++i)
    FUZZ_CHECK(plain.FineTiles()[i].File == fine[i].File && plain.FineTiles()[i].Lat0 == fine[i].Lat0 &&
               plain.FineTiles()[i].Lon0 == fine[i].Lon0 && plain.FineTiles()[i].Rows == fine[i].Rows);
  FUZZ_CHECK(plain.Skipped().size() == skipped.size());
  for (std::size_t i = 0; i < std::size(Positions); ++i)
  {
    const CTerrainHeight want = plain.GetHeight(Positions[i].Latitude, Positions[i].Longitude);
    FUZZ_CHECK(SameHeight(settled[i], want));
    // Before every tile was checked a tile may not have been found yet, but
    // nothing the files do not give.
    FUZZ_CHECK(before[i].Kind == EHeightKind::None || SameHeight(before[i], want));
  }
  return 0;
}
