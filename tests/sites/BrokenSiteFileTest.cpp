// Site list files as users really have them when something went wrong: NUL
// bytes from a bad copy, old Mac line ends, names in an 8-bit code page, a
// line of a megabyte, a folder where the file should be. Each loads to a
// definite list, and the sites around the damage are read as usual.
#include "sites/SiteList.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class BrokenSiteFile : public ::testing::Test
{
protected:
  std::string Write(const std::string& contents) { return Scratch.Write("sites.dat", contents); }

  CScratchFolder Scratch{"vorlane-broken-sites"};
};

void ExpectAt(const CPoint& p, const std::string& name, double lat, double lon)
{
  EXPECT_EQ(p.GetName(), name);
  EXPECT_TRUE(p.GetLocation().IsValid()) << name;
  EXPECT_NEAR(p.GetLatitude(), lat, 1e-9) << name;
  EXPECT_NEAR(p.GetLongitude(), lon, 1e-9) << name;
}

// The site is listed by name, but the location the window builds from its
// numbers is not valid.
void ExpectUnusablePosition(const CPoint& p, const std::string& name)
{
  EXPECT_EQ(p.GetName(), name);
  EXPECT_FALSE(CLocator(p.GetLatitude(), p.GetLongitude()).IsValid()) << name;
}

using namespace std::string_literals;
} // namespace

TEST_F(BrokenSiteFile, NulBytesStayInTheirLineAndSpoilOnlyIt)
{
  const CSiteList list(Write("\0\0\0\n"
                             "[Al\0pha]\n"
                             "dec=51.5 N 1 W\n"
                             "[Beta]\n"
                             "dec=52 N\0 2 E\n"
                             "\0[Gamma]\n"
                             "dec=1 N 1 E\n"
                             "[Delta]\n"
                             "loc=IO91IN\n"s));
  ASSERT_EQ(list.GetCount(), 3);
  // The name is the bytes between the brackets, NUL included.
  ExpectAt(list.GetPoint(0), "Al\0pha"s, 51.5, -1.0);
  // A NUL where the longitude should be: the value does not read.
  ExpectUnusablePosition(list.GetPoint(1), "Beta");
  // A line that starts with NUL is no name line.
  const CLocator mast("IO91IN", LocatorFormatMaidenhead);
  ExpectAt(list.GetPoint(2), "Delta", mast.GetLatitude(), mast.GetLongitude());
}

TEST_F(BrokenSiteFile, CarriageReturnsAloneDoNotEndLines)
{
  // Lines end in LF or CR LF; a file with CR alone is one long line: its
  // first name, with no key line after it.
  const CSiteList list(Write("[First]\rdec=51.5 N 1 W\r[Second]\rdec=52 N 2 E\r"));
  ASSERT_EQ(list.GetCount(), 1);
  ExpectUnusablePosition(list.GetPoint(0), "First");

  const CSiteList mixed(Write("[First]\r\ndec=51.5 N 1 W\r\n[Second]\rdec=52 N 2 E\n[Third]\ndec=53 N 3 E\r\n"));
  ASSERT_EQ(mixed.GetCount(), 3);
  ExpectAt(mixed.GetPoint(0), "First", 51.5, -1.0);
  ExpectUnusablePosition(mixed.GetPoint(1), "Second");
  ExpectAt(mixed.GetPoint(2), "Third", 53, 3);
}

TEST_F(BrokenSiteFile, EightBitNamesAreKeptByteForByte)
{
  const std::string latin1 = "Caf\xE9 M\xFChle \xA3\xFF";
  const std::string utf8 = "Caf\xC3\xA9";
  const std::string broken = "\xC3(\x80\xFE";
  const CSiteList list(Write("[" + latin1 + "]\ndec=51.5 N 1 W\n[" + utf8 + "]\ndec=52 N 2 E\n[" +
                             broken + "]\nloc=IO91IN\xE9\n"));
  ASSERT_EQ(list.GetCount(), 3);
  ExpectAt(list.GetPoint(0), latin1, 51.5, -1.0);
  ExpectAt(list.GetPoint(1), utf8, 52, 2);
  // An 8-bit character in a locator makes it unreadable, nothing worse.
  ExpectUnusablePosition(list.GetPoint(2), broken);
}

TEST_F(BrokenSiteFile, LinesOfAMegabyte)
{
  const std::size_t megabyte = 1 << 20;
  const std::string longName(megabyte, 'n');
  const CSiteList list(Write(std::string(megabyte, 'x') + "\n" + // a remark
                             "[" + longName + "]\n" +
                             "dec=51.5 N 1 W" + std::string(megabyte, ' ') + "\n" +
                             "[Short]\n" +
                             "dec=52 N 2 E " + std::string(megabyte, 'z') + "\n" +
                             "[After]\n" +
                             "loc=IO91IN\n"));
  ASSERT_EQ(list.GetCount(), 3);
  ExpectAt(list.GetPoint(0), longName, 51.5, -1.0);
  // The decimal reading ignores what follows the location.
  ExpectAt(list.GetPoint(1), "Short", 52, 2);
  const CLocator mast("IO91IN", LocatorFormatMaidenhead);
  ExpectAt(list.GetPoint(2), "After", mast.GetLatitude(), mast.GetLongitude());
}

TEST_F(BrokenSiteFile, EmptyFileOrFolderGivesAnEmptyList)
{
  EXPECT_EQ(CSiteList(Write("")).GetCount(), 0);
  EXPECT_EQ(CSiteList(Scratch.Dir()).GetCount(), 0);
}
