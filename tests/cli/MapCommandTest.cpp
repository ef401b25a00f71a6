/*
 * Tests vorlane-cli's --map option from outside the program. Bad map options must end with status
 * 2 and a reason, and must leave no PNG behind. A good run must write a PNG whose pixels equal
 * those that CMapRenderer and RenderMapImage draw in this process for the same scene, built from
 * the same locator texts, layer list, DataDir's sites.dat and its naturalearth folder. The map is
 * centred on the location when one is given, and otherwise on home.
 */
#include "CliRun.h"
#include "../map/MapQtApp.h"

#include "convert/Conversion.h"
#include "map/MapRenderer.h"
#include "sites/SiteReader.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
using namespace CliRun;

TEST(MapCommand, UsageErrorsSayWhyAndExit2)
{
  const struct
  {
    const char* Arguments;
    const char* Says;
  } cases[] = {
      {"--map-zoom 5 JO01", "need --map FILE.png"},
      {"--map out.png", "--map needs a centre"},
      {"--map out.png --map-zoom 0 JO01", "--map-zoom: \"0\" is not a whole zoom from 1 to 18"},
      {"--map out.png --map-zoom 19 JO01", "--map-zoom"},
      {"--map out.png --map-zoom 6.5 JO01", "--map-zoom"},
      {"--map out.png --map-size 1024 JO01", "--map-size: \"1024\" is not WIDTHxHEIGHT"},
      {"--map out.png --map-size 10x10 JO01", "--map-size"},
      {"--map out.png --map-size 8192x8192 JO01", "more than"},
      {"--map out.png --map-size 100x-5 JO01", "--map-size"},
      {"--map out.png --map-layers land,roads JO01", "no layer is called \"roads\""},
      {"--map out.png --map-layers land,,sites JO01", "an empty layer name"},
      {"--map out.png --map-layers land,online JO01", "drawn only in the Map window"},
      {"--map out.png JO01 JO02", "--map marks one location, not 2"},
      {"--map out.png --map-centre nowhere JO01", "--map-centre:"},
      {"--map out.png --home nowhere JO01", "--home:"},
  };
  // A single folder serves every case. out.png is relative, so it would land here, and the check
  // after each case finds any file a refused run left behind.
  const CScratchFolder scratch("vorlane-map-usage");
  for (const auto& c : cases)
  {
    const CRun run = RunCli(c.Arguments, "", scratch.Dir());
    EXPECT_EQ(run.Status, 2) << c.Arguments;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << c.Arguments << "\n" << run.Err;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.png"))) << c.Arguments;
  }
}

TEST(MapCommand, WritesThePngTheLibraryDraws)
{
  const CScratchFolder scratch("vorlane-map");
  const std::string file = scratch.Path("map.png");
  // --map-centre moves the view away from JO01. It is what the in-process viewport below must use
  // as well.
  const CRun run = RunCli("--map '" + file + "' --map-size 400x300 --map-zoom 7 --home IO91WM "
                          "--sites sites.dat --map-layers land,maidenhead,osgrid,sites,path,longpath "
                          "--map-centre '52 N 1 W' JO01");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(run.Out.empty());
  QImage written;
  // The file must load as a PNG of exactly the requested 400x300 before its pixels are compared.
  ASSERT_TRUE(written.load(QString::fromStdString(file), "PNG"));
  ASSERT_EQ(written.width(), 400);
  ASSERT_EQ(written.height(), 300);

  EnsureMapQtApp();
  CLocationReader reader(std::nullopt);
  CLocator home, location, centre;
  std::string error;
  ASSERT_TRUE(reader.Read("IO91WM", home, error));
  ASSERT_TRUE(reader.Read("JO01", location, error));
  ASSERT_TRUE(reader.Read("52 N 1 W", centre, error));
  CMapScene scene;
  std::string why;
  // The same layer text as on the command line, so both images draw the same layers in the same
  // order.
  scene.Layers = *ParseMapLayers("land,maidenhead,osgrid,sites,path,longpath", why);
  scene.Home = CMapLatLon{home.GetLatitude(), home.GetLongitude()};
  scene.Location = CMapLatLon{location.GetLatitude(), location.GetLongitude()};
  const CSiteFileRead sites = ReadSiteFile(DataDir + "/sites.dat");
  for (const CPoint& site : sites.Sites)
    scene.Sites.push_back({site.GetName(), site.GetLocation().GetLatitude(), site.GetLocation().GetLongitude()});
  CMapRenderer renderer(DataDir + "/naturalearth");
  // Centre, zoom 7 and the 400x300 size all match the command's --map-centre, --map-zoom and
  // --map-size.
  const CMapViewport view(centre.GetLatitude(), centre.GetLongitude(), 7, 400, 300);
  const QImage drawn = RenderMapImage(renderer, view, scene, {});
  // Both images are converted to ARGB32 first. A PNG that loads in another pixel format then still
  // compares equal when the pixels match.
  EXPECT_TRUE(written.convertToFormat(QImage::Format_ARGB32) == drawn.convertToFormat(QImage::Format_ARGB32));
}

TEST(MapCommand, CentresOnTheLocationElseHomeAndSaysWhatItCannotDraw)
{
  const CScratchFolder scratch("vorlane-map");
  // The first run has only a location, and the second has only --home at the same square. Equal
  // images show that the centre falls back to home.
  const CRun onLocation = RunCli("--map '" + scratch.Path("a.png") + "' --map-size 64x64 --map-layers land JO01");
  ASSERT_EQ(onLocation.Status, 0) << onLocation.Err;
  const CRun onHome = RunCli("--map '" + scratch.Path("b.png") + "' --map-size 64x64 --map-layers land --home JO01");
  ASSERT_EQ(onHome.Status, 0) << onHome.Err;
  EXPECT_TRUE(QImage(QString::fromStdString(scratch.Path("a.png"))) == QImage(QString::fromStdString(scratch.Path("b.png"))));

  const CRun unwritable = RunCli("--map '" + scratch.Path("no/such/folder/c.png") + "' --map-size 64x64 JO01");
  // The options are valid, so the failure is in writing, and the status is 1 rather than the usage
  // status 2.
  EXPECT_EQ(unwritable.Status, 1);
  EXPECT_NE(unwritable.Err.find("cannot write"), std::string::npos) << unwritable.Err;
}
} // namespace
