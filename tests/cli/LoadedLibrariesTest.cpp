#include "CliRun.h"
#include "support/CacheHome.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace CliRun;

namespace
{
// The shared objects the loader reports opening (LD_DEBUG=files), by file
// name: both those the program needs at start and those it opens later.
std::set<std::string> LoadedFiles(const std::string& loaderLog)
{
  std::set<std::string> files;
  for (const std::string& line : Lines(loaderLog))
  {
    const std::size_t at = line.find("file=");
    const bool opened = line.find("needed by") != std::string::npos ||
                        line.find("dynamically loaded by") != std::string::npos;
    if (at == std::string::npos || !opened)
      continue;
    std::string name = line.substr(at + 5, line.find_first_of(" [", at) - at - 5);
    files.insert(name.substr(name.rfind('/') + 1));
  }
  return files;
}

bool AnyStartsWith(const std::set<std::string>& files, const std::string& prefix)
{
  for (const std::string& file : files)
    if (file.rfind(prefix, 0) == 0)
      return true;
  return false;
}

// In an empty folder: the terrain folder defaults to the working one.
CRun RunLogged(const std::string& arguments)
{
  const CScratchFolder empty("vorlane-empty");
  return RunCli("LD_DEBUG=files '" + Cli + "' " + arguments, "", empty.Dir(), "env");
}

// A conversion pays only for what it uses: GDAL, PROJ, libtiff and Qt are
// opened when a tile, a projected grid, OSTN15 or a map needs them.
TEST(LoadedLibraries, EachRunLoadsOnlyWhatItNeeds)
{
  // Nothing remembered from other runs: each does its work from the start.
  const CCacheHome home;
  struct CCase
  {
    std::string Arguments;
    std::string OutPart; // shows the work was done
    std::set<std::string> Loaded;
    std::set<std::string> NotLoaded;
  };
  const std::string all[] = {"libgdal.so", "libproj.so", "libtiff.so", "libQt6Gui.so", "libQt6Core.so"};
  const CCase cases[] = {
    {"IO91WM", "TQ304821", {}, {all[0], all[1], all[2], all[3], all[4]}},
    {"--fields maidenhead,utm,mgrs,irish_grid '51.5 N 1.25 W'", "IO91JM00", {},
     {all[0], all[1], all[2], all[3], all[4]}},
    // In Ireland the Irish Grid is given, through PROJ.
    {"--fields irish_grid '53.35 N 6.26 W'", "O 15", {all[1]}, {all[0], all[3], all[4]}},
    {"--terrain '" + DataDir + "' --fields height_m,height_source '36.6225 -84.29'", "565\tN36W085.hgt.zip", {all[0]},
     {all[3], all[4]}},
    // OSTN15 reads its grid with libtiff and projects without PROJ.
    {"--datum ostn15 --fields ngr,datum '51.5 N 1.25 W'", "\tostn15", {all[2]},
     {all[0], all[1], all[3], all[4]}},
  };
  for (const CCase& c : cases)
  {
    const CRun run = RunLogged(c.Arguments);
    ASSERT_EQ(run.Status, 0) << c.Arguments << "\n" << run.Err;
    EXPECT_NE(run.Out.find(c.OutPart), std::string::npos) << c.Arguments << "\n" << run.Out;
    const std::set<std::string> files = LoadedFiles(run.Err);
    ASSERT_TRUE(AnyStartsWith(files, "libc.so")) << "no loader log for " << c.Arguments;
    for (const std::string& name : c.Loaded)
      EXPECT_TRUE(AnyStartsWith(files, name)) << c.Arguments << " did not load " << name;
    for (const std::string& name : c.NotLoaded)
      EXPECT_FALSE(AnyStartsWith(files, name)) << c.Arguments << " loaded " << name;
  }
}

// In the sample folder, whose GeoTIFFs are checked through GDAL, a run
// remembers their checks: the next one loads no GDAL until a position falls
// in their cells, and gives the same heights as the first.
TEST(LoadedLibraries, ALaterRunTakesUnchangedTilesFromTheCacheWithoutGdal)
{
  const CCacheHome home;
  const std::string cache = "XDG_CACHE_HOME='" + home.Dir() + "' ";
  const auto run = [&](const std::string& arguments) {
    return RunCli(cache + "LD_DEBUG=files '" + Cli + "' " + arguments, "", DataDir, "env");
  };
  const CRun first = run("IO91WM");
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_TRUE(AnyStartsWith(LoadedFiles(first.Err), "libgdal.so"));
  const CRun second = run("IO91WM");
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(second.Out, first.Out);
  ASSERT_TRUE(AnyStartsWith(LoadedFiles(second.Err), "libc.so"));
  EXPECT_FALSE(AnyStartsWith(LoadedFiles(second.Err), "libgdal.so"));

  // Where the GeoTIFFs lie (under the finer SRTM tile, so on the GeoTIFFs
  // alone in a folder of their own), the heights are those of a run with no
  // cache, and of tests/terrain/FineTileHeights.txt.
  const CScratchFolder tiffs("vorlane-tiffs");
  for (const char* name : {"jacksboro_east.tif", "jacksboro_west.tif"})
    tiffs.Write(name, ReadFile(DataDir + "/" + name));
  const std::string points = "--terrain '" + tiffs.Dir() +
                             "' --fields height_m,height_source '36.545207114497487 -84.297430289701268' "
                             "'36.603570331381952 -84.267017008465842' '36.451977003171137 -84.188639343266615'";
  const CRun uncached = RunCli("XDG_CACHE_HOME=/nonexistent/vorlane-test '" + Cli + "' " + points, "", DataDir, "env");
  ASSERT_EQ(uncached.Status, 0) << uncached.Err;
  const std::vector<std::string> lines = Lines(uncached.Out);
  ASSERT_EQ(lines.size(), 3u) << uncached.Out;
  EXPECT_EQ(lines[0].rfind("612\tjacksboro_", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("774\tjacksboro_", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("369\tjacksboro_", 0), 0u) << lines[2];
  for (int again = 0; again < 2; ++again)
  {
    const CRun cached = run(points);
    EXPECT_EQ(cached.Out, uncached.Out);
    EXPECT_TRUE(AnyStartsWith(LoadedFiles(cached.Err), "libgdal.so"));
  }
}

// The OSTN15 grid's nodes, decoded once, are remembered: a later run reads
// them back without libtiff and gives the same references.
TEST(LoadedLibraries, ALaterOstn15RunTakesTheNodesWithoutLibtiff)
{
  const CCacheHome home;
  const std::string arguments = "--datum ostn15 --fields ngr,datum '51.5 N 1.25 W' 'SV9049110317' 'HP6520016900'";
  const CRun first = RunLogged(arguments);
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_NE(first.Out.find("\tostn15"), std::string::npos) << first.Out;
  EXPECT_TRUE(AnyStartsWith(LoadedFiles(first.Err), "libtiff.so"));
  const CRun second = RunLogged(arguments);
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(second.Out, first.Out);
  EXPECT_FALSE(AnyStartsWith(LoadedFiles(second.Err), "libtiff.so"));
}

// --map is drawn by the map program, which alone loads Qt; the map options'
// usage errors still come from vorlane-cli itself, which loads no Qt.
TEST(LoadedLibraries, MapIsDrawnByTheMapProgramAndChecksStayInVorlaneCli)
{
  const CScratchFolder folder("vorlane-map-run");
  const std::string png = folder.Path("map.png");
  const CRun drawn = RunLogged("--map '" + png + "' --map-size 200x150 IO91WM");
  ASSERT_EQ(drawn.Status, 0) << drawn.Err;
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
  EXPECT_TRUE(AnyStartsWith(LoadedFiles(drawn.Err), "libQt6Gui.so"));

  const CRun refused = RunLogged("--map '" + png + "' --map-zoom 40 IO91WM");
  EXPECT_EQ(refused.Status, 2);
  EXPECT_NE(refused.Err.find("vorlane-cli: --map-zoom: \"40\" is not a whole zoom"), std::string::npos)
      << refused.Err;
  EXPECT_FALSE(AnyStartsWith(LoadedFiles(refused.Err), "libQt6Core.so"));
}

// A library that cannot be loaded (here a damaged one found first) is the
// reason for what it was needed for (the tile skipped, the grid unavailable,
// the Irish Grid invalid), and the rest of the run goes on.
TEST(LoadedLibraries, ALibraryThatDoesNotLoadIsAReasonNotACrash)
{
  const CScratchFolder broken("vorlane-broken-libs");
  for (const char* name : {"libgdal.so.32", "libproj.so.25", "libtiff.so.6"})
    broken.Write(name, "not a shared object");
  const std::string environment = "LD_LIBRARY_PATH='" + broken.Dir() + "'";

  const CRun tile = RunCli(environment + " '" + Cli + "' --terrain . --fields input,height_source " +
                               "'36.6225 -84.29' IO91WM",
                           "", DataDir, "env");
  EXPECT_EQ(tile.Status, 0) << tile.Err; // a skipped tile is no failed input
  EXPECT_NE(tile.Err.find("N36W085.hgt.zip"), std::string::npos) << tile.Err;
  EXPECT_NE(tile.Err.find("GDAL could not be loaded: "), std::string::npos) << tile.Err;
  EXPECT_NE(tile.Out.find("IO91WM\t"), std::string::npos) << tile.Out;

  // The grid's nodes need libtiff only while nothing remembers them.
  const CCacheHome home;
  const std::string ostn15Run = " '" + Cli + "' --datum ostn15 --fields ngr,datum '51.5 N 1.25 W'";
  const CRun ostn15 = RunCli(environment + ostn15Run, "", DataDir, "env");
  EXPECT_EQ(ostn15.Status, 2);
  EXPECT_NE(ostn15.Err.find("libtiff could not be loaded: "), std::string::npos) << ostn15.Err;
  const CRun decoded = RunCli(ostn15Run, "", DataDir, "env");
  ASSERT_EQ(decoded.Status, 0) << decoded.Err;
  const CRun remembered = RunCli(environment + ostn15Run, "", DataDir, "env");
  EXPECT_EQ(remembered.Status, 0) << remembered.Err;
  EXPECT_EQ(remembered.Out, decoded.Out);

  const CRun irish = RunCli(environment + " '" + Cli + "' --fields irish_grid,maidenhead '53.35 N 6.26 W'", "",
                            DataDir, "env");
  EXPECT_EQ(irish.Status, 0) << irish.Err;
  EXPECT_NE(irish.Out.find("Invalid\tIO63"), std::string::npos) << irish.Out;
}
} // namespace
