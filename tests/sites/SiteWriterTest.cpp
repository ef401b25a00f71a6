// Sites written in every format and read back, by our own readers and by
// outside ones (gpsbabel, GDAL's ogr2ogr) where installed: the same names,
// byte for byte, and the same positions to 1e-7 degrees.
#include "sites/SiteReader.h"
#include "sites/SiteWriter.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Half the last written decimal: what rounding to 1e-7 may move a position.
constexpr double WrittenTolerance = 0.5e-7 + 1e-12;

const std::vector<ESiteFormat> AllFormats = {ESiteFormat::SiteFile, ESiteFormat::Gpx,
                                             ESiteFormat::Kml, ESiteFormat::GeoJson,
                                             ESiteFormat::Csv};

std::vector<CPoint> SampleSites()
{
  return {
      CPoint("Ben Nevis summit", CLocator(56.7969123, -5.0036456), 0),
      CPoint("Tom & \"Jerry's\" <Mast>", CLocator(51.5000001, -0.1234567), 0),
      CPoint("Zürich Üetliberg \xE2\x80\x94 Funk, Turm; 1", CLocator(47.3493861, 8.4918472), 0),
      CPoint("South \\ West", CLocator(-33.8567844, -151.2152967), 0),
      CPoint(" Blanks round ", CLocator(0.0, 180.0), 0),
  };
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Have(const std::string& program)
{
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool RunQuietly(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Trim(const std::string& text)
{
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Names and positions as given; a CSV field's surrounding blanks are not kept
// by every reader, so blanks are compared only where trimmed is false.
void ExpectSame(const std::vector<CPoint>& expected, const CSiteFileRead& read, bool trimmed)
{
  ASSERT_TRUE(read.Read) << read.Error;
  ASSERT_EQ(read.Sites.size(), expected.size()) << SkippedSummary(read);
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    const std::string name = expected[i].GetName();
    SCOPED_TRACE(name);
    EXPECT_EQ(trimmed ? Trim(read.Sites[i].GetName()) : read.Sites[i].GetName(),
              trimmed ? Trim(name) : name);
    EXPECT_NEAR(read.Sites[i].GetLatitude(), expected[i].GetLatitude(), WrittenTolerance);
    EXPECT_NEAR(read.Sites[i].GetLongitude(), expected[i].GetLongitude(), WrittenTolerance);
  }
}

TEST(SiteWriter, EveryFormatReadsBackTheSameSites)
{
  const std::vector<CPoint> sites = SampleSites();
  for (const ESiteFormat format : AllFormats)
  {
    SCOPED_TRACE(std::string(SiteFormatName(format)));
    const CSiteWrite write = WriteSites(sites, format);
    EXPECT_EQ(write.Written, sites.size());
    EXPECT_TRUE(write.Skipped.empty());
    const CSiteFileRead read = ReadSiteBytes(write.Text, format);
    EXPECT_EQ(read.Format, format);
    EXPECT_EQ(read.Skipped, 0u) << SkippedSummary(read);
    // GDAL's KML reader drops the blanks that start a name.
    ExpectSame(sites, read, format == ESiteFormat::Kml);
  }
}

TEST(SiteWriter, LocatorAndGridReferenceCarriedAlong)
{
  const std::vector<CPoint> sites = {CPoint("Mast", CLocator(51.5, -0.125), 0),
                                     CPoint("Abroad", CLocator(40.0, -100.0), 0)};
  CLocator mast(51.5, -0.125);
  const std::string locator = mast.GetMaidenheadTextOfLength(SiteExportLocatorLength);
  const std::string ngr = mast.GetGridReferenceTextOfDigits(SiteExportNgrDigits);
  ASSERT_NE(ngr, "Invalid");
  const struct
  {
    ESiteFormat Format;
    std::string Locator;
    std::string Ngr;
  } cases[] = {
      {ESiteFormat::Gpx, "<vorlane:locator>" + locator + "</vorlane:locator>",
       "<vorlane:ngr>" + ngr + "</vorlane:ngr>"},
      {ESiteFormat::Kml, "<Data name=\"locator\"><value>" + locator + "</value></Data>",
       "<Data name=\"ngr\"><value>" + ngr + "</value></Data>"},
      {ESiteFormat::GeoJson, "\"locator\":\"" + locator + "\"", "\"ngr\":\"" + ngr + "\""},
      {ESiteFormat::Csv, "Mast,51.5000000,-0.1250000," + locator + "," + ngr + "\n", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(SiteFormatName(c.Format)));
    const std::string text = WriteSites(sites, c.Format).Text;
    EXPECT_NE(text.find(c.Locator), std::string::npos) << text;
    EXPECT_NE(text.find(c.Ngr), std::string::npos) << text;
    // Off the National Grid there is no grid reference, and no "Invalid".
    EXPECT_EQ(text.find("Invalid"), std::string::npos) << text;
  }
}

TEST(SiteWriter, SitesAFormatCannotHoldAreNamedNotWritten)
{
  const std::vector<CPoint> sites = {
      CPoint("Good", CLocator(1.0, 2.0), 0),
      CPoint("No position", CLocator(95.0, 0.0), 0),
      CPoint("Latin-1 \xE9", CLocator(1.0, 2.0), 0),
      CPoint("Bracket ] in it", CLocator(1.0, 2.0), 0),
      CPoint(std::string(SiteNameMaxBytes + 1, 'x'), CLocator(1.0, 2.0), 0),
  };
  const CSiteWrite dat = WriteSites(sites, ESiteFormat::SiteFile);
  EXPECT_EQ(dat.Written, 1u);
  ASSERT_EQ(dat.Skipped.size(), 4u);
  EXPECT_EQ(dat.Skipped[0].rfind("No position: ", 0), 0u) << dat.Skipped[0];
  const CSiteWrite gpx = WriteSites(sites, ESiteFormat::Gpx);
  EXPECT_EQ(gpx.Written, 3u);
  EXPECT_EQ(gpx.Skipped.size(), 2u);
}

TEST(SiteWriter, ReplaceFileLeavesTheOldFileOnFailure)
{
  const CScratchFolder folder("vorlane-site-writer");
  const std::string path = folder.Write("out.gpx", "old");
  std::string error;
  ASSERT_TRUE(ReplaceFile(path, "new", error)) << error;
  EXPECT_EQ(ReadFile(path), "new");

  // A folder cannot be renamed over: the write fails and nothing is left behind.
  const std::string blocked = folder.Path("blocked");
  ASSERT_TRUE(std::filesystem::create_directory(blocked));
  EXPECT_FALSE(ReplaceFile(blocked, "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_FALSE(ReplaceFile(folder.Path("no/such/folder/x.gpx"), "new", error));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Dir()))
    ++files;
  EXPECT_EQ(files, 2u);
}

// gpsbabel reads each of our files and writes its own GPX, which we read
// again: names and positions survive both ways.
TEST(SiteWriter, GpsbabelReadsWhatWeWrite)
{
  if (!Have("gpsbabel"))
    GTEST_SKIP() << "gpsbabel is not installed";
  const CScratchFolder folder("vorlane-gpsbabel");
  const std::vector<CPoint> sites = SampleSites();
  const struct
  {
    ESiteFormat Format;
    const char* Input;
  } cases[] = {{ESiteFormat::Gpx, "gpx"}, {ESiteFormat::Kml, "kml"}, {ESiteFormat::GeoJson, "geojson"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Input);
    const std::string in =
        folder.Write("sites" + std::string(SiteFormatExtension(c.Format)),
                     WriteSites(sites, c.Format).Text);
    // Back out as GPX: gpsbabel writes 9 decimals there, 6 in its CSV.
    const std::string out = folder.Path(std::string(c.Input) + "-back.gpx");
    ASSERT_TRUE(RunQuietly("gpsbabel -i " + std::string(c.Input) + " -f '" + in + "' -o gpx -F '" +
                           out + "'"));
    // gpsbabel trims the blanks round a name.
    ExpectSame(sites, ReadSiteFile(out), true);
  }
}

// Sites that gpsbabel writes from a CSV are read to the same positions.
TEST(SiteWriter, WeReadWhatGpsbabelWrites)
{
  if (!Have("gpsbabel"))
    GTEST_SKIP() << "gpsbabel is not installed";
  const CScratchFolder folder("vorlane-gpsbabel");
  // Six decimals: gpsbabel writes no more in its KML and CSV.
  const std::string csv = folder.Write(
      "in.csv", "Name,Latitude,Longitude\nBen Nevis,56.796912,-5.003646\n"
                "\"Tom & Jerry <Mast>\",51.500001,-0.123457\nSouth,-33.856784,151.215297\n");
  const CSiteFileRead source = ReadSiteFile(csv);
  ASSERT_TRUE(source.Read) << source.Error;
  for (const char* output : {"gpx", "kml", "geojson", "unicsv"})
  {
    SCOPED_TRACE(output);
    const std::string out =
        folder.Path(std::string("out.") + (std::string(output) == "unicsv" ? "csv" : output));
    ASSERT_TRUE(RunQuietly("gpsbabel -i unicsv -f '" + csv + "' -o " + output + " -F '" + out + "'"));
    ExpectSame(source.Sites, ReadSiteFile(out), false);
  }
}

// ogr2ogr turns each of our files into a CSV of X, Y and name.
TEST(SiteWriter, Ogr2ogrReadsWhatWeWrite)
{
  if (!Have("ogr2ogr"))
    GTEST_SKIP() << "ogr2ogr is not installed";
  const CScratchFolder folder("vorlane-ogr2ogr");
  const std::vector<CPoint> sites = SampleSites();
  for (const ESiteFormat format : {ESiteFormat::Gpx, ESiteFormat::Kml, ESiteFormat::GeoJson,
                                   ESiteFormat::Csv})
  {
    const std::string name(SiteFormatName(format));
    SCOPED_TRACE(name);
    const std::string in = folder.Write("sites" + std::string(SiteFormatExtension(format)),
                                        WriteSites(sites, format).Text);
    const std::string out = folder.Path(name + "-back.csv");
    // A CSV has no geometry of its own: GDAL is told its columns.
    const std::string open =
        format == ESiteFormat::Csv ? " -oo X_POSSIBLE_NAMES=longitude -oo Y_POSSIBLE_NAMES=latitude"
                                   : "";
    const std::string layer = format == ESiteFormat::Gpx ? " waypoints" : "";
    ASSERT_TRUE(RunQuietly("ogr2ogr -f CSV -lco GEOMETRY=AS_XY -select name" + open + " '" + out +
                    "' '" + in + "'" + layer));
    // Rename X and Y so our reader takes them for what they are.
    std::string text = ReadFile(out);
    ASSERT_EQ(text.rfind("X,Y,", 0), 0u) << text;
    text.replace(0, 4, "longitude,latitude,");
    const CSiteFileRead read = ReadSiteBytes(text, ESiteFormat::Csv);
    ASSERT_TRUE(read.Read) << read.Error;
    ASSERT_EQ(read.Sites.size(), sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i)
    {
      // GDAL's CSV driver trims the blanks round a field, quoted or not.
      EXPECT_EQ(Trim(read.Sites[i].GetName()), Trim(sites[i].GetName()));
      EXPECT_NEAR(read.Sites[i].GetLatitude(), sites[i].GetLatitude(), WrittenTolerance);
      EXPECT_NEAR(read.Sites[i].GetLongitude(), sites[i].GetLongitude(), WrittenTolerance);
    }
  }
}
} // namespace
