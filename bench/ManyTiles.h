// Terrain folders as large as a world set of SRTM tiles, made in a temporary
// folder and removed again: plain tiles are sparse files of zeros (or hard
// links to one tile), zipped ones each a small zip of a zero tile under its
// own name, as the tile's entry is named for it. Cells are whole degrees,
// taken row by row from 56 S, west to east, skipping the cells asked to be
// left free.
#pragma once

#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace ManyTiles
{

constexpr int SrtmSize = 1201; // posts a side, 3 arc-seconds
constexpr int FirstLatitude = -56;
constexpr int LastLatitude = 59;

inline std::filesystem::path MakeTempFolder(const char* stem)
{
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// N36W085.hgt for the cell whose south-west corner is (lat, lon).
inline std::string SrtmName(int lat, int lon, bool zipped = false)
{
  std::string name = lat >= 0 ? "N" : "S";
  const int a = lat < 0 ? -lat : lat;
  const int o = lon < 0 ? -lon : lon;
  name += std::string(a < 10 ? "0" : "") + std::to_string(a);
  name += lon >= 0 ? "E" : "W";
  name += std::string(o < 100 ? "0" : "") + std::string(o < 10 ? "0" : "") + std::to_string(o);
  return name + (zipped ? ".hgt.zip" : ".hgt");
}

// count cells, none of those in skip.
inline std::vector<std::pair<int, int>> Cells(int count, const std::set<std::pair<int, int>>& skip = {})
{
  std::vector<std::pair<int, int>> cells;
  for (int lat = FirstLatitude; lat <= LastLatitude && static_cast<int>(cells.size()) < count; ++lat)
    for (int lon = -180; lon < 180 && static_cast<int>(cells.size()) < count; ++lon)
      if (skip.count({lat, lon}) == 0)
        cells.emplace_back(lat, lon);
  return cells;
}

inline void PutLittle(std::string& out, std::uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A zip holding one entry, entry, deflated from data.
class CZipMaker
{
public:
  explicit CZipMaker(const std::vector<char>& data) : Size(static_cast<std::uint32_t>(data.size()))
  {
    Crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), Size));
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
    Deflated.resize(deflateBound(&stream, Size));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = Size;
    stream.next_out = reinterpret_cast<Bytef*>(Deflated.data());
    stream.avail_out = static_cast<uInt>(Deflated.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
      throw std::runtime_error("deflate failed");
    Deflated.resize(stream.total_out);
    deflateEnd(&stream);
  }

  void Write(const std::filesystem::path& path, const std::string& entry) const
  {
    const auto packed = static_cast<std::uint32_t>(Deflated.size());
    const auto nameLength = static_cast<std::uint32_t>(entry.size());
    std::string local;
    PutLittle(local, 0x04034b50, 4);
    PutLittle(local, 20, 2); // version needed
    PutLittle(local, 0, 2);  // flags
    PutLittle(local, 8, 2);  // deflated
    PutLittle(local, 0, 4);  // time and date
    PutLittle(local, Crc, 4);
    PutLittle(local, packed, 4);
    PutLittle(local, Size, 4);
    PutLittle(local, nameLength, 2);
    PutLittle(local, 0, 2);
    local += entry;
    std::string central;
    PutLittle(central, 0x02014b50, 4);
    PutLittle(central, 20, 2);
    PutLittle(central, 20, 2);
    PutLittle(central, 0, 2);
    PutLittle(central, 8, 2);
    PutLittle(central, 0, 4);
    PutLittle(central, Crc, 4);
    PutLittle(central, packed, 4);
    PutLittle(central, Size, 4);
    PutLittle(central, nameLength, 2);
    PutLittle(central, 0, 2); // extra
    PutLittle(central, 0, 2); // comment
    PutLittle(central, 0, 2); // disk
    PutLittle(central, 0, 2); // internal attributes
    PutLittle(central, 0, 4); // external attributes
    PutLittle(central, 0, 4); // local header's offset
    central += entry;
    std::string end;
    PutLittle(end, 0x06054b50, 4);
    PutLittle(end, 0, 4);
    PutLittle(end, 1, 2);
    PutLittle(end, 1, 2);
    PutLittle(end, static_cast<std::uint32_t>(central.size()), 4);
    PutLittle(end, static_cast<std::uint32_t>(local.size() + Deflated.size()), 4);
    PutLittle(end, 0, 2);
    std::ofstream out(path, std::ios::binary);
    out << local;
    out.write(Deflated.data(), static_cast<std::streamsize>(Deflated.size()));
    out << central << end;
  }

private:
  std::uint32_t Size;
  std::uint32_t Crc = 0;
  std::vector<char> Deflated;
};

// A sparse 3 arc-second tile of zeros.
inline void WriteSparseTile(const std::filesystem::path& path)
{
  std::ofstream(path).close();
  std::filesystem::resize_file(path, std::uintmax_t{SrtmSize} * SrtmSize * 2);
}

// Tiles of zeros over the cells, plain or zipped.
inline void FillFolder(const std::filesystem::path& folder, const std::vector<std::pair<int, int>>& cells,
                       bool zipped)
{
  if (!zipped)
  {
    for (const auto& [lat, lon] : cells)
      WriteSparseTile(folder / SrtmName(lat, lon));
    return;
  }
  const CZipMaker zip(std::vector<char>(std::size_t{SrtmSize} * SrtmSize * 2, 0));
  for (const auto& [lat, lon] : cells)
    zip.Write(folder / SrtmName(lat, lon, true), SrtmName(lat, lon));
}

// Peak resident memory of this process so far, MiB (VmHWM).
inline double PeakRssMiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
    {
      const std::size_t digits = line.find_first_of("0123456789");
      long long kib = 0;
      if (digits != std::string::npos)
        std::from_chars(line.data() + digits, line.data() + line.size(), kib);
      return static_cast<double>(kib) / 1024.0;
    }
  return 0.0;
}

} // namespace ManyTiles
