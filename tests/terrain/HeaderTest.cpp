#include "terrain/GTOPO30.h"

#include <gtest/gtest.h>

#include <string>

#include "TileFixture.h"

namespace
{

struct CHeaderCase
{
  const char* What;
  const char* Text;
  CTerrainHeader Expected;
};

bool SameHeader(const CTerrainHeader& a, const CTerrainHeader& b)
{
  return a.TotalRowBytes == b.TotalRowBytes && a.NRows == b.NRows && a.NCols == b.NCols &&
         a.NoData == b.NoData && a.UlxMap == b.UlxMap && a.UlyMap == b.UlyMap &&
         a.XDim == b.XDim && a.YDim == b.YDim;
}

std::string Describe(const CTerrainHeader& h)
{
  return "rows " + std::to_string(h.NRows) + " cols " + std::to_string(h.NCols) +
         " rowbytes " + std::to_string(h.TotalRowBytes) + " nodata " +
         std::to_string(h.NoData) + " ulx " + std::to_string(h.UlxMap) + " uly " +
         std::to_string(h.UlyMap) + " xdim " + std::to_string(h.XDim) + " ydim " +
         std::to_string(h.YDim);
}

} // namespace

// Header fields in order: TotalRowBytes, NRows, NCols, NoData, UlxMap, UlyMap, XDim, YDim.
TEST(TerrainHeader, ReadsWordPairsWhateverTheLayout)
{
  const CHeaderCase cases[] = {
    {"real layout",
     "BYTEORDER M\nLAYOUT BIL\nNROWS 6000\nNCOLS 4800\nNBANDS 1\nNBITS 16\n"
     "BANDROWBYTES 9600\nTOTALROWBYTES 9600\nBANDGAPBYTES 0\nNODATA -9999\n"
     "ULXMAP -19.99583333333333\nULYMAP 89.99583333333334\n"
     "XDIM 0.00833333333333\nYDIM 0.00833333333333\n",
     {9600, 6000, 4800, -9999, -19.99583333333333, 89.99583333333334, 0.00833333333333,
      0.00833333333333}},
    {"other order, unknown keys, values on the next line, tabs and CRLF",
     "YDIM\r\n0.5\r\nFOO bar\tXDIM\t0.25 NODATA\n\n  -1 ULYMAP 10\r\nULXMAP -3\n"
     "COMMENT x NCOLS\n2 NROWS 3 TOTALROWBYTES 4",
     {4, 3, 2, -1, -3.0, 10.0, 0.25, 0.5}},
    {"lower-case keys are not keys", "nrows 5 NCOLS 6 xdim 7 ncols 8",
     {0, 0, 6, 0, 0, 0, 0, 0}},
    {"a repeated key keeps its last value", "NODATA -9999 NODATA -500 NROWS 1 NROWS 2",
     {0, 2, 0, -500, 0, 0, 0, 0}},
    {"signs and exponents", "XDIM 1E-2 YDIM +2.5e+1 ULXMAP -.5 ULYMAP 3. NCOLS +12 "
                            "NROWS -0 NODATA -32768 TOTALROWBYTES 2147483647",
     {2147483647, 0, 12, -32768, -0.5, 3.0, 0.01, 25.0}},
    {"skipped keys take any value", "NBITS sixteen NBANDS 1.5 BANDROWBYTES x "
                                    "BANDGAPBYTES -- BYTEORDER I NROWS 4",
     {0, 4, 0, 0, 0, 0, 0, 0}},
    {"a key without a field may end the file", "NROWS 9 LAYOUT", {0, 9, 0, 0, 0, 0, 0, 0}},
    {"empty file", "", {}},
    {"only white space", " \n\t\r\n", {}},
  };
  for (const CHeaderCase& c : cases)
  {
    SCOPED_TRACE(c.What);
    CTileFolder folder;
    folder.Write("T.HDR", c.Text);
    CGTOPO30 reader(folder.Dir());
    ASSERT_TRUE(reader.ReadHeader(folder.Path("T.HDR")));
    EXPECT_TRUE(SameHeader(reader.GetHeader(), c.Expected))
      << Describe(reader.GetHeader()) << "\nexpected " << Describe(c.Expected);
    EXPECT_EQ(reader.GetCurrentTile(), -1);
  }
}

// Fields a header leaves out keep what an earlier header gave them, and an
// unreadable header changes nothing.
TEST(TerrainHeader, MissingKeysAndMissingFilesLeaveFieldsAlone)
{
  CTileFolder folder;
  folder.Write("A.HDR", "NROWS 3 NCOLS 4 TOTALROWBYTES 8 NODATA -9999 "
                            "ULXMAP 1 ULYMAP 2 XDIM 0.5 YDIM 0.25");
  folder.Write("B.HDR", "NROWS 7 NODATA 0");
  CGTOPO30 reader(folder.Dir());
  ASSERT_TRUE(reader.ReadHeader(folder.Path("A.HDR")));
  ASSERT_TRUE(reader.ReadHeader(folder.Path("B.HDR")));
  const CTerrainHeader expected{8, 7, 4, 0, 1.0, 2.0, 0.5, 0.25};
  EXPECT_TRUE(SameHeader(reader.GetHeader(), expected)) << Describe(reader.GetHeader());

  EXPECT_FALSE(reader.ReadHeader(folder.Path("C.HDR")));
  EXPECT_FALSE(reader.ReadHeader(folder.Dir() + "/no/such/dir/A.HDR"));
  EXPECT_TRUE(SameHeader(reader.GetHeader(), expected)) << Describe(reader.GetHeader());
}

TEST(TerrainHeader, BadNumberThrowsNamingFileAndText)
{
  struct CCase
  {
    const char* Text;
    const char* Offending;
  };
  const CCase cases[] = {
    {"NROWS 12.5", "12.5"},
    {"NCOLS 2147483648", "2147483648"},
    {"NODATA -9999x", "-9999x"},
    {"TOTALROWBYTES +-4", "+-4"},
    {"XDIM 0x10", "0x10"},
    {"YDIM nan", "nan"},
    {"ULXMAP inf", "inf"},
    {"ULYMAP 1e999", "1e999"},
    {"XDIM 1.5.2", "1.5.2"},
    {"YDIM 1e", "1e"},
    {"ULXMAP 4,5", "4,5"},
    {"ULYMAP .", "."},
    {"NROWS 3 XDIM", "XDIM"}, // a key at the end pairs with itself
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Text);
    CTileFolder folder;
    folder.Write("BAD.HDR", c.Text);
    CGTOPO30 reader(folder.Dir());
    try
    {
      reader.ReadHeader(folder.Path("BAD.HDR"));
      ADD_FAILURE() << "no error";
    }
    catch (const CTerrainHeaderError& error)
    {
      const std::string message = error.what();
      EXPECT_NE(message.find(folder.Path("BAD.HDR")), std::string::npos) << message;
      EXPECT_NE(message.find(std::string("'") + c.Offending + "'"), std::string::npos)
        << message;
      EXPECT_EQ(error.HeaderPath(), folder.Path("BAD.HDR"));
      EXPECT_EQ(error.OffendingText(), c.Offending);
    }
  }
}

TEST(TerrainHeader, BadNumberStopsReadingButKeepsEarlierFields)
{
  CTileFolder folder;
  folder.Write("INT.HDR", "NCOLS 4 NROWS 12.5 NODATA 9");
  folder.Write("REAL.HDR", "XDIM 3 XDIM 1.5.2 YDIM 9");
  CGTOPO30 reader(folder.Dir());
  EXPECT_THROW(reader.ReadHeader(folder.Path("INT.HDR")), CTerrainHeaderError);
  EXPECT_EQ(reader.GetHeader().NCols, 4);
  EXPECT_EQ(reader.GetHeader().NRows, 0); // not the 12 in front of the point
  EXPECT_EQ(reader.GetHeader().NoData, 0);
  EXPECT_THROW(reader.ReadHeader(folder.Path("REAL.HDR")), CTerrainHeaderError);
  EXPECT_EQ(reader.GetHeader().XDim, 3.0);
  EXPECT_EQ(reader.GetHeader().YDim, 0.0);
}

// The error leaves GetHeight; the reader stays usable, and the tile that was
// loaded before is read again with its own header, not the broken one.
TEST(TerrainHeader, BadNumberPassesOutOfGetHeight)
{
  CTileFolder folder;
  folder.WriteTile("W020N40", 1.0, 1.0, 1.0, {{5, 5}, {5, 5}});
  folder.WriteGrid("E020N40.DEM", {{9}});
  folder.Write("E020N40.HDR", "XDIM 100 NODATA 5 NROWS twelve");
  CGTOPO30 reader(folder.Dir());

  EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), 5);
  EXPECT_EQ(reader.GetCurrentTile(), 15);
  EXPECT_THROW(reader.GetHeight(0.5, 30.0, true), CTerrainHeaderError);
  EXPECT_THROW(reader.GetHeight(0.5, 30.0, false), CTerrainHeaderError);
  EXPECT_EQ(reader.GetCurrentTile(), -1);
  EXPECT_EQ(reader.GetHeader().XDim, 100.0);
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, true), 5);
  EXPECT_EQ(reader.GetHeight(0.5, 1.5, false), 5);
}
