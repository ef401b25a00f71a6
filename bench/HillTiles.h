// Made-up 3 arc-second SRTM tiles of smooth hills (about 150 to 1450 m), in
// a scratch folder of their own removed when the object goes, for the
// benchmarks whose every sample must find a height. North and west only:
// one tile a whole degree, named by its south-west corner. Throws when the
// folder cannot be made.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

struct CHillTiles
{
  static constexpr int SrtmSize = 1201; // samples a side

  static int Hills(double lat, double lon)
  {
    return static_cast<int>(800.0 + 500.0 * std::sin(lat * 9.0) * std::cos(lon * 6.0) +
                            150.0 * std::sin(lat * 41.0 + lon * 23.0));
  }

  std::filesystem::path Root;

  // Tiles with south edges southFirst..southLast and west edges
  // westFirst..westLast (degrees, negative west), all inclusive.
  CHillTiles(const std::string& tag, int southFirst, int southLast, int westFirst, int westLast)
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("vorlane-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    Root = pattern;
    std::vector<char> bytes;
    for (int south = southFirst; south <= southLast; ++south)
      for (int west = westFirst; west <= westLast; ++west)
      {
        bytes.clear();
        for (int r = 0; r < SrtmSize; ++r)
          for (int c = 0; c < SrtmSize; ++c)
          {
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(
                Hills(south + 1.0 - static_cast<double>(r) / (SrtmSize - 1),
                      west + static_cast<double>(c) / (SrtmSize - 1))));
            bytes.push_back(static_cast<char>(v >> 8));
            bytes.push_back(static_cast<char>(v & 0xFF));
          }
        const std::string westText = std::to_string(-west);
        const std::string name = "N" + std::to_string(south) + "W" +
                                 std::string(3 - std::min<std::size_t>(3, westText.size()), '0') +
                                 westText + ".hgt";
        std::ofstream(Root / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      }
  }
  ~CHillTiles() { std::filesystem::remove_all(Root); }
  CHillTiles(const CHillTiles&) = delete;
  CHillTiles& operator=(const CHillTiles&) = delete;
};
