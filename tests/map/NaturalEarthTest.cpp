#include "map/NaturalEarth.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace
{
const std::string Folder = VORLANE_NATURAL_EARTH_DIR;

std::string ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NaturalEarth, TheShippedFilesRead)
{
  for (const CNaturalEarthLevel& level : NaturalEarthLevels)
  {
    const CNaturalEarth earth = ReadNaturalEarth(Folder + "/" + level.FileName);
    EXPECT_TRUE(earth.Problem.empty()) << level.FileName << ": " << earth.Problem;
    EXPECT_GT(earth.Land.size(), 100u) << level.FileName;
    EXPECT_GT(earth.Countries.size(), 170u) << level.FileName;
    for (const std::vector<CMapRing>* rings : {&earth.Land, &earth.Countries})
      for (const CMapRing& ring : *rings)
      {
        ASSERT_GE(ring.Points.size(), 3u);
        ASSERT_TRUE(ring.MinX > -1.0 && ring.MaxX < 2.0 && ring.MinY >= 0.0 && ring.MaxY <= 1.0)
            << level.FileName << ": unit Mercator";
        // No edge jumps across the map, except Antarctica's along the pole.
        const double poleY = MapWorldPixel(-NaturalEarthPoleEdgeDeg, 0.0, 1).Y / MapWorldSizePx(1);
        for (std::size_t i = 1; i < ring.Points.size(); ++i)
        {
          const CMapPixel a = ring.Points[i - 1], b = ring.Points[i];
          ASSERT_TRUE(std::abs(a.X - b.X) < 0.5 || (a.Y > poleY && b.Y > poleY))
              << level.FileName << ": " << a.X << "," << a.Y << " to " << b.X << "," << b.Y;
        }
      }
  }
}

TEST(NaturalEarth, LatitudesPastTheMapEdgeStayOnTheMap)
{
  // Rounding at the edge latitude once put y a hair outside 0..1.
  const CNaturalEarth earth = ReadNaturalEarthBytes(
      R"({"type":"Topology","objects":{"land":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[0]]}]},)"
      R"("countries":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[0]],"properties":{"name":"A"}}]}},)"
      R"("arcs":[[[-10,89.99],[10,89.99],[10,-89.99],[-10,-89.99],[-10,89.99]]]})");
  ASSERT_TRUE(earth.Problem.empty()) << earth.Problem;
  ASSERT_FALSE(earth.Land.empty());
  for (const CMapRing& ring : earth.Land)
  {
    EXPECT_EQ(ring.MinY, 0.0);
    EXPECT_EQ(ring.MaxY, 1.0);
  }
}

TEST(NaturalEarth, LevelsFollowTheZoom)
{
  const struct
  {
    int Zoom;
    int Level;
  } cases[] = {{1, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {18, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(NaturalEarthLevelFor(c.Zoom), c.Level) << c.Zoom;
}

TEST(NaturalEarth, DamagedOrMissingFilesGiveAReasonAndNoShapes)
{
  const std::string shipped = ReadBytes(Folder + "/countries-110m.json");
  ASSERT_GT(shipped.size(), 1000u);
  const struct
  {
    std::string Bytes;
    const char* Says;
  } cases[] = {
      {"", "not a TopoJSON file"},
      {"{", "not a TopoJSON file"},
      {"GIF89a", "not a TopoJSON file"},
      {R"({"type":"Topology","objects":{},"arcs":[]})", "not a TopoJSON file"},
      {R"({"type":"Topology","objects":{"land":{"type":"GeometryCollection","geometries":[]}},"arcs":[]})",
       "no \"countries\" object"},
      {R"({"type":"Topology","objects":{"land":{"type":"Polygon","arcs":[[7]]},"countries":{"type":"Polygon","arcs":[[-9]]}},"arcs":[[[0,0],[1,1]]]})",
       "no \"land\" object"},
      {shipped.substr(0, shipped.size() / 2), ""},
      {std::string(NaturalEarthMaxFileBytes + 1, ' '), "larger than"},
  };
  for (const auto& c : cases)
  {
    const CNaturalEarth earth = ReadNaturalEarthBytes(c.Bytes);
    EXPECT_FALSE(earth.Problem.empty()) << c.Bytes.substr(0, 60);
    EXPECT_NE(earth.Problem.find(c.Says), std::string::npos) << earth.Problem;
    EXPECT_TRUE(earth.Land.empty());
    EXPECT_TRUE(earth.Countries.empty());
  }
  const CScratchFolder scratch("vorlane-earth");
  const CNaturalEarth missing = ReadNaturalEarth(scratch.Path("countries-50m.json"));
  EXPECT_NE(missing.Problem.find("cannot open"), std::string::npos) << missing.Problem;
  EXPECT_NE(missing.Problem.find("countries-50m.json"), std::string::npos) << missing.Problem;
}
} // namespace
