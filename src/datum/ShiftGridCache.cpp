#include "datum/ShiftGridCache.h"

#include <libdeflate.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace
{
// The first bytes name the format; a change of layout is a new version, and
// an old file is then simply not read.
constexpr char Magic[16] = "vorlane nodes 1";
// Written as the machine lays it out: a file from a machine of the other
// byte order does not match.
constexpr std::uint32_t ByteOrderMark = 0x01020304;
// The most nodes a cache file may hold (two float32 shifts each): some
// eight times the OSTN15 grid's.
constexpr std::size_t MaxCachedValues = std::size_t{16} << 20;

struct CHeader
{
  char Format[16];
  std::uint32_t ByteOrder;
  std::uint32_t Seal; // CRC-32 of the nodes' bytes
  std::int64_t Identity[7];
  std::int32_t Columns, Rows;
  double WestDeg, SouthDeg, LonStepDeg, LatStepDeg;
  double LonFactor, LatFactor;
  std::uint64_t Values;
};
static_assert(sizeof(CHeader) == 144, "no padding: headers are compared byte for byte");

// Everything but the seal and the factors, which come from the grid.
CHeader Expected(const CFileIdentity& identity, const CShiftGridLayout& layout)
{
  CHeader header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.Format, Magic, sizeof Magic);
  header.ByteOrder = ByteOrderMark;
  const long long fields[7] = {static_cast<long long>(identity.Device), static_cast<long long>(identity.Inode),
                               identity.Size, identity.ModifiedSec, identity.ModifiedNsec,
                               identity.ChangedSec, identity.ChangedNsec};
  for (int i = 0; i < 7; ++i)
    header.Identity[i] = fields[i];
  header.Columns = layout.Columns;
  header.Rows = layout.Rows;
  header.WestDeg = layout.WestDeg;
  header.SouthDeg = layout.SouthDeg;
  header.LonStepDeg = layout.LonStepDeg;
  header.LatStepDeg = layout.LatStepDeg;
  header.Values = 2 * static_cast<std::uint64_t>(layout.Columns) * static_cast<std::uint64_t>(layout.Rows);
  return header;
}

std::uint32_t SealOf(const float* values, std::size_t count)
{
  return libdeflate_crc32(0, values, count * sizeof(float));
}
} // namespace

std::string ShiftGridCachePath(const std::string& gridPath)
{
  const std::string folder = CacheFolder();
  return folder.empty() ? std::string() : folder + "/" + CacheFileName("shift-grid", gridPath);
}

bool ReadCachedShiftGrid(const std::string& cachePath, const CFileIdentity& identity,
                         const CShiftGridLayout& layout, CShiftGrid& grid)
{
  if (cachePath.empty() || layout.Columns <= 0 || layout.Rows <= 0)
    return false;
  const CHeader expected = Expected(identity, layout);
  if (expected.Values > MaxCachedValues)
    return false;
  const std::size_t values = static_cast<std::size_t>(expected.Values);
  std::size_t size = 0;
  const int fd = OpenCacheFile(cachePath, sizeof(CHeader) + values * sizeof(float), size);
  if (fd < 0)
    return false;
  CHeader header;
  bool ok = size == sizeof(CHeader) + values * sizeof(float) &&
            ::read(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header);
  // All but the seal and the factors must be what this grid file would give.
  CHeader compared = header;
  compared.Seal = 0;
  compared.LonFactor = compared.LatFactor = 0.0;
  ok = ok && std::memcmp(&compared, &expected, sizeof expected) == 0;
  // The factors ReadShiftGrid can give: arc-seconds to radians, either sign of longitude.
  ok = ok && header.LatFactor == ShiftRadPerArcSecond && std::fabs(header.LonFactor) == ShiftRadPerArcSecond;
  CShiftGrid read;
  if (ok)
  {
    read.Nodes.resize(values);
    ok = ReadWholeCacheFile(fd, read.Nodes.data(), values * sizeof(float)) &&
         SealOf(read.Nodes.data(), values) == header.Seal;
  }
  ::close(fd);
  if (!ok)
    return false;
  read.LonFactor = header.LonFactor;
  read.LatFactor = header.LatFactor;
  grid = std::move(read);
  return true;
}

bool CacheShiftGrid(const std::string& cachePath, const CFileIdentity& identity,
                    const CShiftGridLayout& layout, const CShiftGrid& grid)
{
  if (cachePath.empty() || !grid.Error.empty() || layout.Columns <= 0 || layout.Rows <= 0)
    return false;
  CHeader header = Expected(identity, layout);
  if (header.Values > MaxCachedValues || grid.Nodes.size() != header.Values)
    return false;
  header.LonFactor = grid.LonFactor;
  header.LatFactor = grid.LatFactor;
  header.Seal = SealOf(grid.Nodes.data(), grid.Nodes.size());
  return WriteCacheFile(cachePath,
                        {std::string_view(reinterpret_cast<const char*>(&header), sizeof header),
                         std::string_view(reinterpret_cast<const char*>(grid.Nodes.data()),
                                          grid.Nodes.size() * sizeof(float))});
}
