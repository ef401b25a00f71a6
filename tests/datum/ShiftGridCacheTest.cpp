// Decoded grid nodes remembered between runs: read back exactly as they were
// written, refused whole when anything about the file or what it is for
// differs, and never trusted over the grid file by COstn15.
#include "datum/Ostn15.h"
#include "datum/ShiftGridCache.h"
#include "datum/ShiftGridFile.h"
#include "support/CacheHome.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string GridPath = std::string(VORLANE_SOURCE_DIR) + "/data/" + Ostn15GridFileName;
const CShiftGridLayout Ostn15Layout{661, 1441, -9.0, 49.0, 1.0 / 60.0, 1.0 / 120.0};
constexpr std::size_t HeaderBytes = 144;

CShiftGrid ReadGrid()
{
  const int fd = ::open(GridPath.c_str(), O_RDONLY | O_CLOEXEC);
  CShiftGrid grid = ReadShiftGrid(fd, Ostn15Layout);
  ::close(fd);
  return grid;
}

const CShiftGrid& Shipped()
{
  static const CShiftGrid grid = ReadGrid();
  return grid;
}

CFileIdentity IdentityOf(const std::string& path)
{
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return FileIdentityOf(info);
}

std::string Bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
  ::unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool SameNodes(const CShiftGrid& a, const CShiftGrid& b)
{
  return a.Nodes.size() == b.Nodes.size() &&
         std::memcmp(a.Nodes.data(), b.Nodes.data(), a.Nodes.size() * sizeof(float)) == 0 &&
         a.LonFactor == b.LonFactor && a.LatFactor == b.LatFactor;
}

TEST(ShiftGridCache, NodesComeBackAsTheyWereWritten)
{
  ASSERT_EQ(Shipped().Error, "");
  const CScratchFolder folder("vorlane-grid-cache");
  const std::string path = folder.Path("cache/nodes");
  const CFileIdentity identity = IdentityOf(GridPath);
  // The folder it lives in is made, as the cache folder is on a first run.
  ASSERT_TRUE(CacheShiftGrid(path, identity, Ostn15Layout, Shipped()));
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  CShiftGrid read;
  ASSERT_TRUE(ReadCachedShiftGrid(path, identity, Ostn15Layout, read));
  EXPECT_TRUE(SameNodes(read, Shipped()));
}

// Each file or question is one the cache must not answer; the grid given is
// then left as it was.
TEST(ShiftGridCache, AnythingDifferentIsNotRemembered)
{
  const CScratchFolder folder("vorlane-grid-cache");
  const std::string path = folder.Path("nodes");
  const CFileIdentity identity = IdentityOf(GridPath);
  ASSERT_TRUE(CacheShiftGrid(path, identity, Ostn15Layout, Shipped()));
  const std::string good = Bytes(path);
  const auto flipped = [&good](std::size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
  };
  CFileIdentity touched = identity;
  touched.ModifiedNsec += 1;
  CFileIdentity otherFile = identity;
  otherFile.Inode += 1;
  CShiftGridLayout wider = Ostn15Layout;
  wider.Columns += 1;
  CShiftGridLayout shifted = Ostn15Layout;
  shifted.WestDeg = -8.0;
  struct CCase
  {
    const char* Why;
    std::function<void()> Spoil; // makes what stands at path
    CFileIdentity Identity;
    CShiftGridLayout Layout;
  };
  const CCase cases[] = {
      {"the grid file changed since", [] {}, touched, Ostn15Layout},
      {"another grid file", [] {}, otherFile, Ostn15Layout},
      {"another layout asked for", [] {}, identity, wider},
      {"another origin asked for", [] {}, identity, shifted},
      {"a node's byte changed", [&] { WriteBytes(path, flipped(HeaderBytes + 1000001)); }, identity, Ostn15Layout},
      {"the last node's byte changed", [&] { WriteBytes(path, flipped(good.size() - 1)); }, identity, Ostn15Layout},
      {"the seal changed", [&] { WriteBytes(path, flipped(20)); }, identity, Ostn15Layout},
      {"the format's name changed", [&] { WriteBytes(path, flipped(3)); }, identity, Ostn15Layout},
      // The factors are outside the seal: only the two a grid file gives pass.
      {"a factor changed", [&] { WriteBytes(path, flipped(HeaderBytes - 16)); }, identity, Ostn15Layout},
      {"cut short by a byte", [&] { WriteBytes(path, good.substr(0, good.size() - 1)); }, identity, Ostn15Layout},
      {"a byte more", [&] { WriteBytes(path, good + "x"); }, identity, Ostn15Layout},
      {"the header alone", [&] { WriteBytes(path, good.substr(0, HeaderBytes)); }, identity, Ostn15Layout},
      {"empty", [&] { WriteBytes(path, ""); }, identity, Ostn15Layout},
      {"missing", [&] { ::unlink(path.c_str()); }, identity, Ostn15Layout},
      {"a link to a good file",
       [&] {
         WriteBytes(folder.Path("elsewhere"), good);
         ::unlink(path.c_str());
         ASSERT_EQ(::symlink(folder.Path("elsewhere").c_str(), path.c_str()), 0);
       },
       identity, Ostn15Layout},
      // Never waited on.
      {"a FIFO",
       [&] {
         ::unlink(path.c_str());
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       },
       identity, Ostn15Layout},
      {"a folder",
       [&] {
         ::unlink(path.c_str());
         ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
       },
       identity, Ostn15Layout},
      {"no cache folder", [] {}, identity, Ostn15Layout},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Why);
    std::filesystem::remove_all(path);
    WriteBytes(path, good);
    c.Spoil();
    CShiftGrid read;
    read.LatFactor = 7.0; // untouched when refused
    const std::string asked = std::string(c.Why) == "no cache folder" ? std::string() : path;
    EXPECT_FALSE(ReadCachedShiftGrid(asked, c.Identity, c.Layout, read));
    EXPECT_TRUE(read.Nodes.empty());
    EXPECT_EQ(read.LatFactor, 7.0);
  }
  // And the good file, to show the cases failed for their own reason.
  std::filesystem::remove_all(path);
  WriteBytes(path, good);
  CShiftGrid read;
  EXPECT_TRUE(ReadCachedShiftGrid(path, identity, Ostn15Layout, read));
}

std::vector<CGridMetres> Metres(const COstn15& grid)
{
  std::mt19937 random(25);
  std::uniform_real_distribution<double> latitude(49.9, 60.9), longitude(-8.2, 1.8);
  std::vector<CGridMetres> metres;
  for (int i = 0; i < 20000; ++i)
    metres.push_back(grid.ToGrid(latitude(random), longitude(random)));
  return metres;
}

bool SameMetres(const std::vector<CGridMetres>& a, const std::vector<CGridMetres>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i].Easting, &b[i].Easting, sizeof(double)) != 0 ||
        std::memcmp(&a[i].Northing, &b[i].Northing, sizeof(double)) != 0 || a[i].Valid != b[i].Valid ||
        a[i].Datum != b[i].Datum)
      return false;
  return true;
}

// The first grid opened remembers its nodes, the next takes them (to the last
// bit of every result); remembered nodes that are no grid's (sealed, but
// implausible) are passed over for the file's own, and replaced.
TEST(ShiftGridCache, Ostn15TakesRememberedNodesOnlyWhenTheyHold)
{
  const CCacheHome home;
  const CScratchFolder folder("vorlane-grid-copy");
  const std::string copy = folder.Write(Ostn15GridFileName, Bytes(GridPath));
  char* real = ::realpath(copy.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string cachePath = ShiftGridCachePath(real);
  std::free(real);
  ASSERT_EQ(cachePath.rfind(home.Dir() + "/vorlane/", 0), 0u) << cachePath;

  const COstn15 first({copy});
  ASSERT_TRUE(first.IsAvailable()) << first.GetError();
  const std::vector<CGridMetres> expected = Metres(first);
  const std::string written = Bytes(cachePath);
  ASSERT_EQ(written.size(), HeaderBytes + Shipped().Nodes.size() * sizeof(float));

  const COstn15 second({copy});
  ASSERT_TRUE(second.IsAvailable()) << second.GetError();
  EXPECT_TRUE(SameMetres(Metres(second), expected));

  CShiftGrid forged = Shipped();
  forged.Nodes[2 * (700 * 661 + 300)] = 5000.0F; // arc-seconds: far beyond any shift
  ASSERT_TRUE(CacheShiftGrid(cachePath, IdentityOf(copy), Ostn15Layout, forged));
  const COstn15 third({copy});
  ASSERT_TRUE(third.IsAvailable()) << third.GetError();
  EXPECT_TRUE(SameMetres(Metres(third), expected));
  EXPECT_EQ(Bytes(cachePath), written);
}
} // namespace
