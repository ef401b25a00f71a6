// Sites read from GPX, KML, GeoJSON and CSV: which format a file is, which
// records give sites, and what each bad record or bad file gives instead.
#include "sites/SiteReader.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace std::string_literals;

// The expected name and coordinates of one site, compared within 1e-9.
struct CSite
{
  std::string Name;
  double Latitude;
  double Longitude;
};

// In file order, or in any order where the reader goes layer by layer.
void ExpectSites(const CSiteFileRead& read, std::vector<CSite> expected, bool anyOrder = false)
{
  // A failed read stops the check here and shows the reader's error.
  ASSERT_TRUE(read.Read) << read.Error;
  ASSERT_EQ(read.Sites.size(), expected.size());
  // The sites are copied so that sorting never changes the read result.
  std::vector<CPoint> sites = read.Sites;
  if (anyOrder)
  {
    // When order is free, both sides are sorted by name so they can be compared pair by pair.
    std::sort(sites.begin(), sites.end(),
              [](const CPoint& a, const CPoint& b) { return a.GetName() < b.GetName(); });
    std::sort(expected.begin(), expected.end(),
              [](const CSite& a, const CSite& b) { return a.Name < b.Name; });
  }
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(sites[i].GetName(), expected[i].Name);
    EXPECT_NEAR(sites[i].GetLatitude(), expected[i].Latitude, 1e-9);
    EXPECT_NEAR(sites[i].GetLongitude(), expected[i].Longitude, 1e-9);
  }
}

TEST(SiteFormats, KnownByContentBeforeName)
{
  // Each case gives bytes, a file name and the format expected from the two together.
  const struct
  {
    const char* Bytes;
    const char* Name;
    ESiteFormat Expected;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<gpx version=\"1.1\">", "a.txt",
       ESiteFormat::Gpx},
      {"\xEF\xBB\xBF<kml xmlns=\"http://www.opengis.net/kml/2.2\">", "a.gpx", ESiteFormat::Kml},
      {"<kml:kml xmlns:kml=\"x\">", "a", ESiteFormat::Kml},
      {"  \n{\"type\":\"FeatureCollection\"}", "a.csv", ESiteFormat::GeoJson},
      {"Heading\n[Mast]\nloc=IO91WM\n", "a.csv", ESiteFormat::SiteFile},
      {"name,lat,lon\nA,1,2\n", "sites.CSV", ESiteFormat::Csv},
      {"name,lat,lon\n", "sites.dat", ESiteFormat::SiteFile},
      {"{}", "x.json", ESiteFormat::GeoJson},
      {"anything", "x.GeoJSON", ESiteFormat::GeoJson},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Bytes);
    const std::optional<ESiteFormat> byContent = SiteFormatOfContent(c.Bytes);
    // Content decides when it names a format, as with a KML root in "a.gpx". Otherwise the
    // extension decides, matched without regard to case as in "sites.CSV". Otherwise the format
    // falls back to SiteFile, which is how "name,lat,lon" in "sites.dat" ends up as SiteFile.
    EXPECT_EQ(byContent.value_or(SiteFormatOfName(c.Name).value_or(ESiteFormat::SiteFile)),
              c.Expected);
  }
  // An HTML root is no site format.
  EXPECT_FALSE(SiteFormatOfContent("<html><body>"));
  // A name with no extension gives no format.
  EXPECT_FALSE(SiteFormatOfName("sites"));
  // Only the last part of the path counts, so a ".gpx" folder does not make a format.
  EXPECT_FALSE(SiteFormatOfName("dir.gpx/sites"));
}

TEST(SiteFormats, NamesTheSiteFileCannotHold)
{
  // Each name is checked twice: once as text fit for any format, and once as fit for the site
  // file.
  const struct
  {
    std::string Name;
    bool Text;     // fit for any format
    bool SiteFile; // fit for our own site file
  } cases[] = {
      {"Hill Top", true, true},
      {"Tom & \"Jerry's\" <Mast>", true, true},
      {"Zürich Üetliberg \xE2\x80\x94 mast", true, true},
      {"", false, false},
      {"   ", false, false},
      {"not a character \xEF\xBF\xBE", false, false},
      {"private use \xEF\xA3\xBF", true, true},
      {"tab\there", false, false},
      {"line\nbreak", false, false},
      {"del\x7F", false, false},
      {"latin-1 \xE9", false, false},
      {"overlong \xC0\xAF", false, false},
      {"surrogate \xED\xA0\x80", false, false},
      {"cut \xE2\x80", false, false},
      {"[Gate] east", true, false},
      {std::string(SiteNameMaxBytes, 'a'), true, true},
      {std::string(SiteNameMaxBytes + 1, 'a'), true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Name);
    // "[Gate] east" passes the text check but fails the site file check, and so does a name one
    // byte over SiteNameMaxBytes.
    EXPECT_EQ(SiteNameTextProblem(c.Name).empty(), c.Text);
    EXPECT_EQ(SiteFileNameProblem(c.Name).empty(), c.SiteFile);
  }
}

TEST(SiteReader, GpxWaypointsAndNamedRouteAndTrackPoints)
{
  // Named points come from waypoints, route points and track points. The unnamed points and the
  // waypoint at latitude 95 are counted as skipped.
  const std::string gpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="51.5" lon="-1.25"><name>Hill &amp; Top</name></wpt>
  <wpt lat="52.0" lon="0.5"></wpt>
  <wpt lat="95" lon="0"><name>Off the globe</name></wpt>
  <rte><name>Road</name>
    <rtept lat="50.1" lon="-3.2"><name>Turn</name></rtept>
  </rte>
  <trk><name>Walk</name><trkseg>
    <trkpt lat="49.25" lon="-123.1"><name>Camp</name></trkpt>
    <trkpt lat="49.26" lon="-123.2"></trkpt>
  </trkseg></trk>
</gpx>)";
  const CSiteFileRead read = ReadSiteBytes(gpx, std::nullopt);
  EXPECT_EQ(read.Format, ESiteFormat::Gpx);
  // The route and track names themselves give no sites.
  ExpectSites(read, {{"Hill & Top", 51.5, -1.25}, {"Turn", 50.1, -3.2}, {"Camp", 49.25, -123.1}});
  // The unnamed waypoint and track point, and the waypoint off the globe.
  EXPECT_EQ(read.Skipped, 3u) << SkippedSummary(read);
}

TEST(SiteReader, KmlPlacemarkPoints)
{
  const std::string kml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
  <Placemark><name>Mast &lt;North&gt;</name>
    <Point><coordinates>-1.2500000,51.5000000,120</coordinates></Point></Placemark>
  <Folder><Placemark><name>In a folder</name>
    <Point><coordinates>0.5,52</coordinates></Point></Placemark></Folder>
  <Placemark><name>A road</name>
    <LineString><coordinates>0,50 1,51</coordinates></LineString></Placemark>
</Document></kml>)";
  // The format is given by the caller rather than found from the bytes.
  const CSiteFileRead read = ReadSiteBytes(kml, ESiteFormat::Kml);
  EXPECT_EQ(read.Format, ESiteFormat::Kml);
  // GDAL reads a KML folder by folder.
  ExpectSites(read, {{"Mast <North>", 51.5, -1.25}, {"In a folder", 52.0, 0.5}}, true);
  // The placemark holding a LineString is skipped because it is no point.
  EXPECT_EQ(read.Skipped, 1u) << SkippedSummary(read);
}

TEST(SiteReader, GeoJsonPointFeatures)
{
  const std::string json = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{"name":"Beacon \"B\""},"geometry":{"type":"Point","coordinates":[-0.125,52.0541667]}},
 {"type":"Feature","properties":{"name":"Path"},"geometry":{"type":"LineString","coordinates":[[0,50],[1,51]]}},
 {"type":"Feature","properties":{"title":"No name"},"geometry":{"type":"Point","coordinates":[1,2]}},
 {"type":"Feature","properties":{"name":"Nowhere"},"geometry":null},
 {"type":"Feature","properties":{"name":"Pole"},"geometry":{"type":"Point","coordinates":[0,90]}}
]})";
  const CSiteFileRead read = ReadSiteBytes(json, std::nullopt);
  EXPECT_EQ(read.Format, ESiteFormat::GeoJson);
  // GeoJSON coordinates are longitude then latitude, so [-0.125, 52.0541667] gives latitude
  // 52.0541667. The pole at latitude 90 is valid. The LineString, the feature with no name and the
  // feature with null geometry make 3 skips.
  ExpectSites(read, {{"Beacon \"B\"", 52.0541667, -0.125}, {"Pole", 90.0, 0.0}});
  EXPECT_EQ(read.Skipped, 3u) << SkippedSummary(read);
}

// Expected positions for locator columns come from CLocator itself.
CSite AtLocator(const std::string& name, const std::string& locator)
{
  const CLocator location(locator, LocatorFormatMaidenhead);
  return {name, location.GetLatitude(), location.GetLongitude()};
}

TEST(SiteReader, CsvColumnsByTheirHeaders)
{
  // In these cases a quoted name with a line break is skipped, a decimal comma makes no number,
  // and a row with too few cells is skipped, while blank rows are not counted.
  const struct
  {
    const char* Label;
    std::string Csv;
    std::vector<CSite> Expected;
    std::size_t Skipped;
  } cases[] = {
      {"latitude and longitude, any order and case",
       "Longitude,Name,Latitude\n-1.25,Hill Top,51.5\n+0.5, Spaced ,52\n", {{"Hill Top", 51.5, -1.25}, {"Spaced", 52, 0.5}}, 0},
      {"quoted names with separators, quotes and line ends",
       "name,lat,lon\r\n\" Smith, \"\"J\"\"; mast\",51.5,-1.25\r\n\"Line\nbreak\",1,2\r\n",
       {{" Smith, \"J\"; mast", 51.5, -1.25}}, 1},
      {"semicolons, and a decimal comma is no number",
       "name;lat;lon\nA;51.5;-1.25\nB;51,5;-1,25\n", {{"A", 51.5, -1.25}}, 1},
      {"a location column in a notation",
       "site,locator\nMast,IO91WM\nBad,XX99ZZ\n", {AtLocator("Mast", "IO91WM")}, 1},
      {"any second column is the location",
       "Name\tWhere\nSummit\tJO01\n", {AtLocator("Summit", "JO01")}, 0},
      {"short and blank rows",
       "\nname,lat,lon\nA\n\nB,1,2\n", {{"B", 1, 2}}, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Label);
    // The format is fixed to Csv, so a tab-separated header is read as CSV too.
    const CSiteFileRead read = ReadSiteBytes(c.Csv, ESiteFormat::Csv);
    ExpectSites(read, c.Expected);
    EXPECT_EQ(read.Skipped, c.Skipped) << SkippedSummary(read);
  }
}

TEST(SiteReader, CsvLocationColumnThroughTheCallersReader)
{
  // The third argument turns the location column's text into a latitude and a longitude, and
  // returns true when it succeeds.
  const CSiteFileRead read =
      ReadSiteBytes("name,position\nHere,anything\n", ESiteFormat::Csv,
                    [](std::string_view text, double& latitude, double& longitude) {
                      EXPECT_EQ(text, "anything");
                      latitude = 10;
                      longitude = 20;
                      return true;
                    });
  ExpectSites(read, {{"Here", 10, 20}});
}

// Every file here gives a clear error or counted skips, never a site that
// was not in it.
TEST(SiteReader, BadFilesGiveAReasonOrCountedSkips)
{
  // Each case must fail with no sites and a non-empty error. Name is the format the caller passes,
  // if any.
  const struct
  {
    const char* Label;
    std::string Bytes;
    std::optional<ESiteFormat> Name;
  } cases[] = {
      {"unclosed tags", "<gpx><wpt lat=\"1\" lon=\"2\"><name>A</wpt", std::nullopt},
      {"mismatched tags", "<kml><Placemark><name>A</Point></kml>", std::nullopt},
      {"binary junk in XML", "<gpx>\x01\x02\0\xFF\xFE"s, std::nullopt},
      {"binary junk by name", "\x89PNG\r\n\x1A\n\0\0\0"s, ESiteFormat::Gpx},
      {"cut JSON", "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":", std::nullopt},
      {"JSON of no features", "{\"a\":1}", std::nullopt},
      {"empty CSV", "", ESiteFormat::Csv},
      {"CSV without a name column", "lat,lon\n1,2\n", ESiteFormat::Csv},
      {"CSV without a position", "name,height\nA,12\n", ESiteFormat::Csv},
      {"nothing in our own format", "just a note\n", std::nullopt},
      {"an XML root of neither", "<html><body>[x]</body></html>", ESiteFormat::Kml},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Label);
    // Where Name is set, that format is forced, as with PNG bytes read as GPX.
    const CSiteFileRead read = ReadSiteBytes(c.Bytes, c.Name);
    EXPECT_FALSE(read.Read);
    EXPECT_TRUE(read.Sites.empty());
    EXPECT_FALSE(read.Error.empty());
  }

  // A document cut after its first point keeps that point and says it was damaged.
  const CSiteFileRead cut =
      ReadSiteBytes("<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"><name>A</name></wpt><wpt lat",
                    std::nullopt);
  // Either result passes: the first point is kept with at least one skip counted, or the read
  // fails with a reason.
  if (cut.Read)
  {
    ExpectSites(cut, {{"A", 1, 2}});
    EXPECT_GE(cut.Skipped, 1u);
  }
  else
    EXPECT_FALSE(cut.Error.empty());
}

TEST(SiteReader, OurOwnSiteFileAsItAlwaysWasRead)
{
  const CSiteFileRead read =
      ReadSiteBytes("\xEF\xBB\xBFNotes\n[Hill Top]\ndec=51.5 N 1.25 W\n[Bad]\ndec=95 N 0 E\n",
                    std::nullopt);
  ASSERT_TRUE(read.Read) << read.Error;
  EXPECT_EQ(read.Format, ESiteFormat::SiteFile);
  ASSERT_EQ(read.Sites.size(), 2u);
  EXPECT_EQ(read.Sites[0].GetName(), "Hill Top");
  EXPECT_NEAR(read.Sites[0].GetLongitude(), -1.25, 1e-12);
  // A bad key line keeps its site, as in the window's list.
  EXPECT_EQ(read.Sites[1].GetName(), "Bad");
  EXPECT_FALSE(CLocator(read.Sites[1].GetLatitude(), read.Sites[1].GetLongitude()).IsValid());
}

TEST(SiteReader, FilesThatAreNotToBeReadWhole)
{
  // The scratch folder holds the FIFO and the sparse file made below.
  const CScratchFolder folder("vorlane-site-reader");
  const struct
  {
    const char* Label;
    std::string Path;
  } cases[] = {
      {"missing", folder.Path("none.gpx")},
      {"a folder", folder.Dir()},
      {"a FIFO", folder.Path("fifo.gpx")},
      {"over the size limit", folder.Path("huge.gpx")},
  };
  // Opening a FIFO for reading blocks until a writer appears, so the time limit below also shows
  // the reader never opens it.
  ASSERT_EQ(::mkfifo(cases[2].Path.c_str(), 0600), 0);
  {
    // Sparse: 2 GB on paper, nothing on the disk.
    const int fd = ::open(cases[3].Path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Shifting 2 left by 30 gives 2 GiB; only the length is set, so no data blocks are written.
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
  }
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Label);
    const auto start = std::chrono::steady_clock::now();
    const CSiteFileRead read = ReadSiteFile(c.Path);
    // Each case must fail within 5 seconds, so none of them is read or waited on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(read.Read);
    // None of the four counts as opened, not even the sparse file that exists.
    EXPECT_FALSE(read.Opened);
    EXPECT_FALSE(read.Error.empty());
  }
}

// Many points are read in linear time and cut at the limit, which is said.
TEST(SiteReader, ManyPointsStopAtTheLimit)
{
  std::string csv = "name,lat,lon\n";
  // The loop includes SiteFileMaxSites itself, so it writes one row more than the limit.
  for (std::size_t i = 0; i <= SiteFileMaxSites; ++i)
    csv += "S" + std::to_string(i) + ",1,2\n";
  const CSiteFileRead read = ReadSiteBytes(csv, ESiteFormat::Csv);
  EXPECT_TRUE(read.Read);
  // The extra row is dropped, and Truncated reports the cut.
  EXPECT_EQ(read.Sites.size(), SiteFileMaxSites);
  EXPECT_TRUE(read.Truncated);

  std::string json = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t i = 0; i <= SiteFileMaxSites; ++i)
    json += std::string(i ? "," : "") + "{\"type\":\"Feature\",\"properties\":{\"name\":\"S" +
            std::to_string(i) + "\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[2,1]}}";
  json += "]}";
  const auto start = std::chrono::steady_clock::now();
  const CSiteFileRead many = ReadSiteBytes(json, std::nullopt);
  // Reading one more than the limit in JSON must stay within 20 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(many.Sites.size(), SiteFileMaxSites);
  EXPECT_TRUE(many.Truncated);
}
} // namespace
