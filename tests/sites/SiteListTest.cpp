/*
 * Tests CSiteList on site files of heading lines and "[name]" lines, where the line right after a
 * name line is its key line and a "dec=", "deg=", "loc=" or "ngr=" value in it gives the position.
 * Each test writes exact bytes into a scratch folder through Write, loads them, and checks the
 * sites with ExpectAt, or with ExpectNaNPosition where no position could be read. The cases cover
 * line ends, bracket rules, which key wins, long lines, a byte order mark and the shipped sample
 * file.
 */
#include "sites/SiteList.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Each test gets its own scratch folder named "vorlane-sites".
class SiteListFile : public ::testing::Test
{
protected:
  // Writes the bytes exactly as given (binary, so CR LF stays CR LF).
  std::string Write(const std::string& contents, const std::string& name = "sites.dat")
  {
    // Returns the path of the written file, ready to pass to CSiteList.
    return Scratch.Write(name, contents);
  }

  CScratchFolder Scratch{"vorlane-sites"};
};

// ExpectAt passes only for a valid location that lies within 1e-9 degrees of the expected latitude
// and longitude.
void ExpectAt(const CPoint& p, const std::string& name, double lat, double lon)
{
  EXPECT_EQ(p.GetName(), name);
  EXPECT_TRUE(p.GetLocation().IsValid()) << name;
  EXPECT_NEAR(p.GetLatitude(), lat, 1e-9) << name;
  EXPECT_NEAR(p.GetLongitude(), lon, 1e-9) << name;
}

// The site holds no position at all: NaN latitude and longitude.
void ExpectNaNPosition(const CPoint& p, const std::string& name)
{
  EXPECT_EQ(p.GetName(), name);
  EXPECT_FALSE(p.GetLocation().IsValid()) << name;
  EXPECT_TRUE(std::isnan(p.GetLatitude())) << name << " latitude " << p.GetLatitude();
  EXPECT_TRUE(std::isnan(p.GetLongitude())) << name << " longitude " << p.GetLongitude();
  // What the window does with a site: rebuild the location from its numbers.
  EXPECT_FALSE(CLocator(p.GetLatitude(), p.GetLongitude()).IsValid()) << name;
}

// One site for each of the four notations. The heading and the blank line come before any name
// line, so neither one makes a site.
const char* const ExampleFile = "Survey sites, spring list (this line is ignored)\n"
                                "\n"
                                "[Hill Top]\n"
                                "dec=51.5 N 1.25 W\n"
                                "[North Mast]\n"
                                "loc=IO91IN\n"
                                "[Old Quarry]\n"
                                "ngr=SU45638712\n"
                                "[Beacon]\n"
                                "deg=52 3 15 N 0 7 30 W\n";
} // namespace

TEST_F(SiteListFile, MissingFileGivesAnEmptyList)
{
  // The file is never written, so CSiteList opens a path that does not exist.
  const CSiteList list(Scratch.Path("absent.dat"));
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(SiteListFile, FileWithoutNameLinesGivesAnEmptyList)
{
  // A key line with no name line before it makes no site.
  const CSiteList list(Write("just a heading\ndec=51.5 N 1.25 W\n\n"));
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(SiteListFile, ReadsTheExampleFileInAllFourNotations)
{
  // The expected positions come from CLocator reading the same text, so the test does not depend
  // on its own grid conversion.
  const CLocator mast("IO91IN", LocatorFormatMaidenhead);
  const CLocator quarry("SU45638712", LocatorFormatGridReference);
  ASSERT_TRUE(mast.IsValid());
  ASSERT_TRUE(quarry.IsValid());

  for (const bool crlf : {false, true})
  {
    std::string text = ExampleFile;
    if (crlf)
      for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, "\r");
    const CSiteList list(Write(text));
    SCOPED_TRACE(crlf ? "CR LF" : "LF");

    ASSERT_EQ(list.GetCount(), 4);
    ExpectAt(list.GetPoint(0), "Hill Top", 51.5, -1.25);
    ExpectAt(list.GetPoint(1), "North Mast", mast.GetLatitude(), mast.GetLongitude());
    ExpectAt(list.GetPoint(2), "Old Quarry", quarry.GetLatitude(), quarry.GetLongitude());
    // Beacon: 52 3 15 N is 52 + 0.05 + 0.0041667 = 52.0541667, and 0 7 30 W is -(0.1166667 +
    // 0.0083333) = -0.125.
    ExpectAt(list.GetPoint(3), "Beacon", 52 + 3 / 60.0 + 15 / 3600.0, -(7 / 60.0 + 30 / 3600.0));
    // Index -1 reads as the first site.
    ExpectAt(list.GetPoint(-1), "Hill Top", 51.5, -1.25);

    const CPoint site = list.GetPoint(2);
    EXPECT_EQ(site.GetTag(), 0);
    EXPECT_EQ(site.IsDefined(), 1);
    EXPECT_EQ(site.GetNote(), "");
    // Even a site read from a grid reference keeps only its numbers and no locator format.
    EXPECT_EQ(GetFormat(site.GetLocation()), LocatorFormatNone); // kept as numbers only
  }
}

TEST_F(SiteListFile, NameIsTheTextUpToTheFirstClosingBracket)
{
  // The cases are: blanks inside the brackets, a name line with no closing bracket, text after the
  // first "]", an indented line, and empty brackets.
  const CSiteList list(Write("[ Far Field ]\ndec=51 N 1 W\n"
                             "[ Gate \t\r\ndec=52 N 2 W\n"
                             "[Gate] east side [2]\ndec=53 N 3 W\n"
                             " [Indented]\ndec=54 N 4 W\n"
                             "[]\ndec=55 N 5 W\n"));
  ASSERT_EQ(list.GetCount(), 4);
  // Blanks inside the brackets stay part of the name.
  ExpectAt(list.GetPoint(0), " Far Field ", 51, -1);
  ExpectAt(list.GetPoint(1), "Gate", 52, -2); // no "]": the rest of the line, trimmed
  // The name ends at the first "]", so " east side [2]" is dropped.
  ExpectAt(list.GetPoint(2), "Gate", 53, -3);
  // An indented line is not a name line, and empty brackets give a site with an empty name.
  ExpectAt(list.GetPoint(3), "", 55, -5); // the indented line and its key line are skipped
}

TEST_F(SiteListFile, KeyLineDecidesTheNotationAndValue)
{
  const double beaconLat = 52 + 3 / 60.0 + 15 / 3600.0;
  const double beaconLon = -(7 / 60.0 + 30 / 3600.0);
  // Invalid cases leave Lat and Lon unused and expect NaN instead.
  const struct
  {
    const char* KeyLine;
    bool Valid;
    double Lat;
    double Lon;
  } cases[] = {
      {"dec=51.5 N 1.0 W", true, 51.5, -1.0},
      {"  dec=51.5 N 1.0 W", true, 51.5, -1.0},      // value follows the key, not column 5
      {"dec=  51.5 N 1.0 W \t ", true, 51.5, -1.0},  // blanks and tabs trimmed
      {"dec=\t51.5 N 1.0 W\r", true, 51.5, -1.0},    // a stray CR too
      {"site: deg=52 3 15 N 0 7 30 W", true, beaconLat, beaconLon},
      {"ngr=nothing deg=52 3 15 N 0 7 30 W", true, beaconLat, beaconLon}, // deg= before ngr=
      {"DEC=51.5 N 1.0 W", false, 0, 0},             // keys are case-sensitive
      {"loc=IO91IN dec=", false, 0, 0},              // dec= wins, and its value is empty
      {"dec=somewhere", false, 0, 0},
      {"dec=95 N 10 E", false, 0, 0},
      {"loc=XYZ", false, 0, 0},
      {"ngr=XX12", false, 0, 0},
      {"deg=", false, 0, 0},
      {"no key here", false, 0, 0},
      {"", false, 0, 0},
  };
  // Each key line is put between a good site before it and a good site after it.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string("key line \"") + c.KeyLine + "\"");
    // A good site first: a bad one must not inherit its position.
    const CSiteList list(
        Write(std::string("[Before]\ndec=50 N 3 W\n[Probe]\n") + c.KeyLine + "\n[After]\nloc=IO91IN\n"));
    // Both neighbours must read whatever the probe line holds.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetPoint(0).GetName(), "Before");
    EXPECT_EQ(list.GetPoint(2).GetName(), "After");
    EXPECT_TRUE(list.GetPoint(2).GetLocation().IsValid());
    if (c.Valid)
      ExpectAt(list.GetPoint(1), "Probe", c.Lat, c.Lon);
    else
      ExpectNaNPosition(list.GetPoint(1), "Probe");
  }
}

TEST_F(SiteListFile, NameLineStraightAfterANameLineStartsTheNextSite)
{
  // [A] is followed at once by [B], so A has no key line and B starts the next site.
  const CSiteList list(Write("[Z]\ndec=50 N 3 W\n[A]\n[B]\ndec=51.5 N 1.0 W\n[C]\n"));
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetPoint(0).GetName(), "Z");
  ExpectNaNPosition(list.GetPoint(1), "A");
  ExpectAt(list.GetPoint(2), "B", 51.5, -1.0);
  ExpectNaNPosition(list.GetPoint(3), "C"); // last line of the file: no key line at all
}

TEST_F(SiteListFile, BlankKeyLineLeavesTheSiteWithoutPositionAndSkipsTheLateKey)
{
  // The blank line is First's key line, so First has no position. The dec line after it is neither
  // a key line nor a name line, so it is ignored.
  const CSiteList list(Write("[First]\n\ndec=51.5 N 1.0 W\n[Second]\ndec=52 N 2 E\n"));
  ASSERT_EQ(list.GetCount(), 2);
  ExpectNaNPosition(list.GetPoint(0), "First");
  ExpectAt(list.GetPoint(1), "Second", 52, 2);
}

TEST_F(SiteListFile, LongLinesAreReadWhole)
{
  // Lengths around and well beyond a 100-character line buffer.
  for (const std::size_t length : {96u, 97u, 98u, 99u, 100u, 250u, 5000u})
  {
    // Names of 96 to 100 characters, as well as 250 and 5000, all fall around or well past a
    // 100-character buffer.
    SCOPED_TRACE("name of " + std::to_string(length) + " characters");
    std::string name;
    for (std::size_t i = 0; i < length; ++i)
      name += static_cast<char>('a' + i % 26);
    const std::string longRemark(length, 'x');
    // The remark line ends in "[not a site]" but does not start with "[", so it is no name line.
    // Next's key is found after a long run of x's.
    const CSiteList list(Write("[" + name + "]\ndec=51.5 N 1.0 W\n" + longRemark + "[not a site]\n" +
                               "[Next]\n" + longRemark + " loc=IO91IN\n"));
    // Only the named site and Next count, however long the lines are.
    ASSERT_EQ(list.GetCount(), 2);
    ExpectAt(list.GetPoint(0), name, 51.5, -1.0);
    const CLocator mast("IO91IN", LocatorFormatMaidenhead);
    ExpectAt(list.GetPoint(1), "Next", mast.GetLatitude(), mast.GetLongitude());
  }
}

TEST_F(SiteListFile, ByteOrderMarkDoesNotCostTheFirstSite)
{
  // A byte order mark before the first name line is skipped, so "[First]" still starts a site.
  const CSiteList list(Write("\xEF\xBB\xBF[First]\ndec=51.5 N 1.0 W\n[Second]\ndec=52 N 2 E\n"));
  ASSERT_EQ(list.GetCount(), 2);
  ExpectAt(list.GetPoint(0), "First", 51.5, -1.0);
  ExpectAt(list.GetPoint(1), "Second", 52, 2);
}

TEST_F(SiteListFile, ByteOrderMarkCountsOnlyAtTheStart)
{
  // A byte order mark in the middle of the file is kept as text, so that line does not start with
  // "[" and Second is lost.
  const CSiteList list(Write("[First]\ndec=51.5 N 1.0 W\n\xEF\xBB\xBF[Second]\ndec=52 N 2 E\n"));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetPoint(0).GetName(), "First");
}

TEST_F(SiteListFile, ByteOrderMarkReadsAsTheSameList)
{
  const std::string mark = "\xEF\xBB\xBF";
  // Each text must read the same with and without a leading byte order mark, including one with CR
  // LF ends, one ending with no newline, and the empty file.
  for (const std::string sites :
       {"[First]\ndec=51.5 N 1.0 W\n[Second]\nloc=IO91WM\n", "[Mast]\r\nngr=TQ3080\r\n",
        "\n[After a blank]\ndeg=52 N 2 E\n", "; remark\n[Only]\ndec=52 N 2 E\n",
        "[No key]\n[Keyed]\ndec=50 N 3 W", "[Unclosed\ndec=51 N 0 E\n", ""})
  {
    SCOPED_TRACE(sites);
    const CSiteList plain(Write(sites, "plain.dat"));
    const CSiteList marked(Write(mark + sites, "marked.dat"));
    // Both files come from the same text, so the counts must match exactly.
    ASSERT_EQ(marked.GetCount(), plain.GetCount());
    for (int i = 0; i < plain.GetCount(); ++i)
    {
      const CPoint want = plain.GetPoint(i);
      const CPoint got = marked.GetPoint(i);
      EXPECT_EQ(got.GetName(), want.GetName());
      EXPECT_EQ(got.GetLocation().IsValid(), want.GetLocation().IsValid()) << want.GetName();
      if (want.GetLocation().IsValid())
      {
        // The two positions come from the same text, so they are compared exactly rather than
        // within a tolerance.
        EXPECT_EQ(got.GetLatitude(), want.GetLatitude()) << want.GetName();
        EXPECT_EQ(got.GetLongitude(), want.GetLongitude()) << want.GetName();
      }
    }
  }
}

TEST(SampleSites, EverySiteOfTheShippedFileHasAPosition)
{
  // Reads the sample site file named by VORLANE_SAMPLE_SITES.
  const CSiteList list(VORLANE_SAMPLE_SITES);
  ASSERT_GT(list.GetCount(), 0);
  int inDemoTile = 0;
  int inBritain = 0;
  for (int i = 0; i < list.GetCount(); ++i)
  {
    const CPoint site = list.GetPoint(i);
    EXPECT_FALSE(site.GetName().empty()) << "site " << i;
    EXPECT_TRUE(site.GetLocation().IsValid()) << site.GetName();
    const double lat = site.GetLatitude();
    const double lon = site.GetLongitude();
    // Every site must fall in one of two boxes: latitude 48 to 50 and longitude -126 to -122, or
    // latitude 49.8 to 61 and longitude -8.7 to 1.8. Their longitudes do not overlap, so no site
    // can count twice.
    if (lat >= 48 && lat <= 50 && lon >= -126 && lon <= -122)
      ++inDemoTile;
    else if (lat >= 49.8 && lat <= 61 && lon >= -8.7 && lon <= 1.8)
      ++inBritain;
    else
      ADD_FAILURE() << site.GetName() << " lies neither in Britain nor in the demo tile";
  }
  // Both regions must be well filled, with at least 5 and at least 20 sites.
  EXPECT_GE(inDemoTile, 5);
  EXPECT_GE(inBritain, 20);
}
