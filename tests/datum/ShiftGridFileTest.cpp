// The shift bands read straight from the grid file: the file's own values at
// every node, whatever block layout the file uses, and a reason for a file
// that is not the grid expected.
#include "datum/Ostn15.h"
#include "datum/ShiftGridFile.h"
#include "support/ScratchFolder.h"

#include <gdal.h>
#include <gdal_utils.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
const std::string GridPath = std::string(VORLANE_SOURCE_DIR) + "/data/" + Ostn15GridFileName;
const CShiftGridLayout Ostn15Layout{661, 1441, -9.0, 49.0, 1.0 / 60.0, 1.0 / 120.0};
constexpr double ArcSecondToRad = 3.14159265358979323846 / 180.0 / 3600.0;

CShiftGrid Read(const std::string& path, const CShiftGridLayout& layout = Ostn15Layout)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
  {
    CShiftGrid failed;
    failed.Error = "cannot open " + path;
    return failed;
  }
  CShiftGrid grid = ReadShiftGrid(fd, layout);
  ::close(fd);
  return grid;
}

// A copy of the shipped grid made by GDAL with other creation options.
std::string Translate(const CScratchFolder& folder, const std::string& name,
                      std::vector<std::string> arguments)
{
  GDALAllRegister();
  const std::string out = folder.Path(name);
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  GDALTranslateOptions* options = GDALTranslateOptionsNew(argv.data(), nullptr);
  GDALDatasetH source = GDALOpen(GridPath.c_str(), GA_ReadOnly);
  GDALDatasetH made = GDALTranslate(out.c_str(), source, options, nullptr);
  GDALClose(made);
  GDALClose(source);
  GDALTranslateOptionsFree(options);
  return out;
}

size_t Node(int column, int rowFromNorth)
{
  return size_t(Ostn15Layout.Rows - 1 - rowFromNorth) * size_t(Ostn15Layout.Columns) + size_t(column);
}

// Values in arc-seconds as `gdallocationinfo -valonly -b 1 -b 2` prints them
// for the shipped file (column, row from the north): band 1 is the latitude's.
TEST(ShiftGridFile, TheFilesOwnValuesAtItsNodes)
{
  const CShiftGrid grid = Read(GridPath);
  ASSERT_EQ(grid.Error, "");
  struct CNode
  {
    int Column, Row;
    double LatSeconds, LonSeconds;
  };
  const CNode nodes[] = {
      {540, 1140, 1.84987699985504, -5.73779582977295}, // 51.5 N 0 E
      {0, 0, -2.63101196289062, -2.93238306045532},      // the north-west corner
      {660, 1440, 2.9986310005188, -6.25974893569946},   // the south-east corner
      {300, 700, 0.104938000440598, -4.6124701499939},
  };
  for (const CNode& n : nodes)
  {
    SCOPED_TRACE(std::to_string(n.Column) + "," + std::to_string(n.Row));
    // gdallocationinfo prints 15 digits of the float32 value.
    EXPECT_NEAR(grid.ShiftLat(Node(n.Column, n.Row)), n.LatSeconds * ArcSecondToRad, 1e-14 * ArcSecondToRad);
    EXPECT_NEAR(grid.ShiftLon(Node(n.Column, n.Row)), n.LonSeconds * ArcSecondToRad, 1e-14 * ArcSecondToRad);
  }
}

TEST(ShiftGridFile, EveryBlockLayoutGivesTheSameNodes)
{
  const CShiftGrid shipped = Read(GridPath);
  ASSERT_EQ(shipped.Error, "");
  const CScratchFolder folder("vorlane-shiftgrid");
  struct CCase
  {
    const char* Name;
    std::vector<std::string> Options;
  };
  const CCase cases[] = {
      {"strips.tif", {"-co", "TILED=NO", "-co", "COMPRESS=DEFLATE", "-co", "PREDICTOR=3"}},
      {"pixel-interleaved.tif", {"-co", "INTERLEAVE=PIXEL", "-co", "TILED=YES", "-co", "BLOCKXSIZE=64", "-co", "BLOCKYSIZE=32"}},
      {"plain.tif", {"-co", "COMPRESS=NONE", "-co", "TILED=NO", "-co", "BLOCKYSIZE=7"}},
      // Inflated without libtiff: predictor bytes 4 apart, no predictor, a
      // strip at the foot shorter than the others.
      {"deflate-pixel.tif", {"-co", "COMPRESS=DEFLATE", "-co", "PREDICTOR=3", "-co", "INTERLEAVE=PIXEL",
                             "-co", "TILED=YES", "-co", "BLOCKXSIZE=64", "-co", "BLOCKYSIZE=32"}},
      {"deflate-strips.tif", {"-co", "COMPRESS=DEFLATE", "-co", "TILED=NO", "-co", "BLOCKYSIZE=100"}},
      // Left to libtiff: the other byte order, another coding.
      {"deflate-big-endian.tif", {"-co", "COMPRESS=DEFLATE", "-co", "ENDIANNESS=BIG"}},
      {"lzw.tif", {"-co", "COMPRESS=LZW", "-co", "PREDICTOR=3"}},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const CShiftGrid grid = Read(Translate(folder, c.Name, c.Options));
    ASSERT_EQ(grid.Error, "");
    EXPECT_TRUE(grid.LatitudeShifts() == shipped.LatitudeShifts());
    EXPECT_TRUE(grid.LongitudeShifts() == shipped.LongitudeShifts());
  }
}

TEST(ShiftGridFile, OtherFilesSayWhy)
{
  const CScratchFolder folder("vorlane-shiftgrid");
  struct CCase
  {
    const char* Name;
    std::vector<std::string> Options;
    const char* Reason;
  };
  const CCase cases[] = {
      {"window.tif", {"-srcwin", "1", "1", "660", "1440"}, "not the expected grid layout"},
      {"shifted.tif", {"-a_ullr", "-9.5", "61.5", "1.5", "49.5"}, "not the expected grid layout"},
      {"one-band.tif", {"-b", "1"}, "not a grid of 32-bit float shifts"},
      {"integers.tif", {"-ot", "Int16"}, "not a grid of 32-bit float shifts"},
      {"no-georeferencing.tif", {"-co", "PROFILE=BASELINE"}, "no georeferencing"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const CShiftGrid grid = Read(Translate(folder, c.Name, c.Options));
    EXPECT_NE(grid.Error.find(c.Reason), std::string::npos) << grid.Error;
    EXPECT_TRUE(grid.Nodes.empty());
  }
  EXPECT_EQ(Read(folder.Write("text.tif", "not a tiff at all")).Error, "not a TIFF file");
}
} // namespace
