// vorlane-cli's site files end to end: --sites in every format, and
// --export-sites read back by gpsbabel and by --sites itself.
#include "CliRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
using namespace CliRun;

// Asks for the name and the decimal text, so each output line is the name, a tab, then text such
// as "51.5000000 N   1.2500000 W".
const std::string Fields = " --fields name,decimal";
// Asks for the name and bare latitude and longitude numbers, which ExpectSamePositions compares
// within a tolerance rather than as text.
const std::string Numbers = " --fields name,latitude,longitude";
// Half the last decimal written by us (7); gpsbabel's CSV rounds ours again to 6.
constexpr double OurTolerance = 0.5e-7 + 1e-12;
// gpsbabel's CSV keeps 6 places, so on top of our own rounding a value can move up to half the
// sixth place: 51.12345674 is written by us as 51.1234567 and then by gpsbabel as 51.123457, about
// 0.27e-6 away in all.
constexpr double CsvTolerance = 0.5e-6 + OurTolerance;

// Lines of name, latitude and longitude: the same names, the positions
// within the tolerance.
void ExpectSamePositions(const std::string& expected, const std::string& actual, double tolerance)
{
  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> got = Lines(actual);
  // Asserting equal counts first keeps the loop from indexing past the end of got when a line is
  // missing.
  ASSERT_EQ(got.size(), want.size()) << actual;
  for (std::size_t i = 0; i < want.size(); ++i)
  {
    SCOPED_TRACE(want[i]);
    // The name is everything before the first tab; the numbers are scanned from the tab itself,
    // which %lf skips as white space.
    const std::size_t wantTab = want[i].find('\t');
    const std::size_t gotTab = got[i].find('\t');
    ASSERT_NE(gotTab, std::string::npos);
    EXPECT_EQ(got[i].substr(0, gotTab), want[i].substr(0, wantTab));
    double wantLat = 0, wantLon = 0, gotLat = 0, gotLon = 0;
    // Requiring both conversions means a line with one number fails here instead of comparing a
    // zero against a real position.
    ASSERT_EQ(std::sscanf(want[i].c_str() + wantTab, "%lf %lf", &wantLat, &wantLon), 2);
    ASSERT_EQ(std::sscanf(got[i].c_str() + gotTab, "%lf %lf", &gotLat, &gotLon), 2);
    EXPECT_NEAR(gotLat, wantLat, tolerance);
    EXPECT_NEAR(gotLon, wantLon, tolerance);
  }
}

// The same two sites in every format, one name with angle brackets that GPX and KML must escape as
// &lt; and &gt; and the reader must restore; KML and GeoJSON give longitude before latitude, and
// the GPX case holds the second site as a route point.
TEST(CliSiteFiles, SitesInEveryFormatGiveTheSameLines)
{
  const CScratchFolder folder("vorlane-cli-site-files");
  const std::string expected = "Hill Top\t51.5000000 N   1.2500000 W\n"
                               "Mast <1>\t52.0000000 N   0.5000000 E\n";
  const struct
  {
    const char* File;
    std::string Bytes;
  } cases[] = {
      {"a.dat", "[Hill Top]\ndec=51.5 N 1.25 W\n[Mast <1>]\ndec=52 N 0.5 E\n"},
      {"a.gpx", "<gpx version=\"1.1\"><wpt lat=\"51.5\" lon=\"-1.25\"><name>Hill Top</name></wpt>"
                "<rte><rtept lat=\"52\" lon=\"0.5\"><name>Mast &lt;1&gt;</name></rtept></rte></gpx>"},
      {"a.kml", "<kml><Document><Placemark><name>Hill Top</name><Point><coordinates>-1.25,51.5"
                "</coordinates></Point></Placemark><Placemark><name>Mast &lt;1&gt;</name><Point>"
                "<coordinates>0.5,52</coordinates></Point></Placemark></Document></kml>"},
      {"a.json", R"({"type":"FeatureCollection","features":[
         {"type":"Feature","properties":{"name":"Hill Top"},"geometry":{"type":"Point","coordinates":[-1.25,51.5]}},
         {"type":"Feature","properties":{"name":"Mast <1>"},"geometry":{"type":"Point","coordinates":[0.5,52]}}]})"},
      {"a.csv", "Name,Lat,Lon\nHill Top,51.5,-1.25\nMast <1>,52,0.5\n"},
      // A location column read like the inputs: pasted forms as well.
      {"b.csv", "name;position\nHill Top;51.5 N 1.25 W\nMast <1>;N 52 E 0.5\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.File);
    // Write returns the file's path, quoted so that it reaches the program as one argument.
    const CRun run = RunCli("--sites '" + folder.Write(c.File, c.Bytes) + "'" + Fields);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(run.Err, "");
  }
}

TEST(CliSiteFiles, BadRecordsAndFilesAreSaid)
{
  const CScratchFolder folder("vorlane-cli-site-files");
  const std::string partly = folder.Write("partly.csv", "name,lat,lon\nGood,1,2\nBad,x,2\n,3,4\n");
  const CRun some = RunCli("--sites '" + partly + "'" + Fields);
  EXPECT_EQ(some.Status, 1);
  EXPECT_EQ(some.Out, "Good\t1.0000000 N   2.0000000 E\n");
  EXPECT_NE(some.Err.find("2 records skipped: line 3: no usable position; line 4: no name"),
            std::string::npos)
      << some.Err;

  // A waypoint without a name gives no site, so the whole file yields none and is reported by its
  // path.
  const std::string none = folder.Write("none.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"></wpt></gpx>");
  const CRun empty = RunCli("--sites '" + none + "'" + Fields);
  EXPECT_EQ(empty.Status, 1);
  EXPECT_EQ(empty.Out, "");
  EXPECT_NE(empty.Err.find("no sites in " + none + ": no usable point in this GPX file"),
            std::string::npos)
      << empty.Err;

  // Sites a format cannot hold are named and left out; the rest are written.
  const std::string list =
      folder.Write("list.dat", "[Good]\ndec=1 N 2 E\n[Bad]\ndec=95 N 0 E\n[Gate ] x]\nloc=IO91\n");
  const std::string out = folder.Path("out.gpx");
  // Bad's latitude of 95 is out of range, so it is the only site named on stderr and the status is
  // 1.
  const CRun partial = RunCli("--sites '" + list + "' --export-sites '" + out + "'");
  EXPECT_EQ(partial.Status, 1);
  EXPECT_EQ(partial.Out, "");
  EXPECT_EQ(partial.Err, "vorlane-cli: not written: Bad: no valid position\n");
  const CRun written = RunCli("--sites '" + out + "'" + Fields);
  EXPECT_EQ(written.Status, 0) << written.Err;
  // Reading the export back gives two sites: Bad was left out and the other two were written.
  EXPECT_EQ(Lines(written.Out).size(), 2u) << written.Out;

  // A FIFO with no writer is refused at once, not waited on.
  const std::string fifo = folder.Path("fifo.gpx");
  // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang the
  // run.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both the listing path and the export path go through the same refusal.
  for (const std::string& more : {Fields, " --export-sites '" + folder.Path("x.gpx") + "'"})
  {
    const auto start = std::chrono::steady_clock::now();
    const CRun run = RunCli("--sites '" + fifo + "'" + more);
    // Ten seconds is only a bound that catches a hang, not a timing measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Status 2, the same as the usage errors below, not the 1 given for skipped records.
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("cannot open site list"), std::string::npos) << run.Err;
  }
}

TEST(CliSiteFiles, ExportUsageErrors)
{
  // In turn: export without --sites, an unsupported extension, no extension, a missing input list,
  // and a location argument given with an export.
  for (const char* arguments :
       {"--export-sites out.gpx", "--sites sites.dat --export-sites out.txt",
        "--sites sites.dat --export-sites out", "--sites no-such.gpx --export-sites /tmp/x.gpx",
        "--sites sites.dat --export-sites out.gpx IO91WM"})
  {
    SCOPED_TRACE(arguments);
    const CRun run = RunCli(arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("vorlane-cli"), std::string::npos) << run.Err;
  }
}

// The sample list exported in each format, read back by --sites, gives the
// sites the list itself gives, positions to the 7 places written.
TEST(CliSiteFiles, ExportReadsBackAsTheSameSites)
{
  const CScratchFolder folder("vorlane-cli-site-files");
  const CRun source = RunCli("--sites sites.dat" + Numbers);
  ASSERT_EQ(source.Status, 0) << source.Err;
  // The .dat case checks that the program reads back its own native list format as well.
  for (const char* file : {"s.gpx", "s.kml", "s.geojson", "s.csv", "s.dat"})
  {
    SCOPED_TRACE(file);
    const std::string path = folder.Path(file);
    const CRun written = RunCli("--sites sites.dat --export-sites '" + path + "'");
    EXPECT_EQ(written.Status, 0) << written.Err;
    // An export prints nothing to stdout; the sites go to the file only.
    EXPECT_EQ(written.Out, "");
    const CRun back = RunCli("--sites '" + path + "'" + Numbers);
    EXPECT_EQ(back.Status, 0) << back.Err;
    ExpectSamePositions(source.Out, back.Out, OurTolerance);
  }
}

// gpsbabel reads what --export-sites writes, and --sites reads what gpsbabel
// writes from it: the same names and positions come back.
TEST(CliSiteFiles, RoundTripThroughGpsbabel)
{
  // command -v fails when gpsbabel is not on the path, and the test is then skipped rather than
  // failed.
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gpsbabel is not installed";
  const CScratchFolder folder("vorlane-cli-site-files");
  const CRun source = RunCli("--sites sites.dat" + Numbers);
  const struct
  {
    const char* Ours;
    const char* Theirs;
  } cases[] = {{"s.gpx", "gpx"}, {"s.kml", "kml"}, {"s.geojson", "geojson"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Ours);
    const std::string ours = folder.Path(c.Ours);
    ASSERT_EQ(RunCli("--sites sites.dat --export-sites '" + ours + "'").Status, 0);
    const std::string csv = folder.Path(std::string(c.Theirs) + ".csv");
    const std::string gpx = folder.Path(std::string(c.Theirs) + "-babel.gpx");
    // One gpsbabel run reads our file and writes both unicsv and GPX; its stderr is discarded and
    // only the exit status is checked.
    ASSERT_EQ(std::system(("gpsbabel -i " + std::string(c.Theirs) + " -f '" + ours +
                           "' -o unicsv -F '" + csv + "' -o gpx -F '" + gpx + "' 2>/dev/null")
                              .c_str()),
              0);
    for (const std::string& back : {csv, gpx})
    {
      SCOPED_TRACE(back);
      const CRun run = RunCli("--sites '" + back + "'" + Numbers);
      EXPECT_EQ(run.Status, 0) << run.Err;
      // Only the CSV gets the looser tolerance; gpsbabel's GPX must keep positions within half of
      // our seventh place.
      ExpectSamePositions(source.Out, run.Out, back == csv ? CsvTolerance : OurTolerance);
    }
  }
}
} // namespace
