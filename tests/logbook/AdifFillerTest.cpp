#include "logbook/AdifFiller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

// IO91WM's centre, as --home IO91WM gives it.
const CContactPosition HomeIo91wm{51.5 + 1.0 / 48, -0.125};

struct CFilled
{
  std::string Out;
  CAdifSummary Summary;
  std::vector<CAdifNote> Notes;
};

// The whole input in pieces of `piece` bytes (0: in one piece).
CFilled Fill(const std::string& in, std::size_t piece = 0, bool home = true,
             EEarthModel earth = EEarthModel::Ellipsoid)
{
  CAdifOptions options;
  options.HasHome = home;
  options.Home = HomeIo91wm;
  options.Earth = earth;
  CAdifFiller filler(options);
  CFilled filled;
  const std::size_t step = piece == 0 ? std::max<std::size_t>(in.size(), 1) : piece;
  for (std::size_t at = 0; at < in.size(); at += step)
  {
    filler.Feed(std::string_view(in).substr(at, step), filled.Out);
    for (CAdifNote& note : filler.TakeNotes())
      filled.Notes.push_back(note);
  }
  filler.Finish(filled.Out);
  for (CAdifNote& note : filler.TakeNotes())
    filled.Notes.push_back(note);
  filled.Summary = filler.Summary();
  return filled;
}

// Distances and azimuths made with GeodSolve when writing the test, e.g.
//   echo 51.508593749999996 -0.1581597222222223 -33.854166666666664 151.20833333333331 |
//   GeodSolve -i -p 9      -> 60.29817983751519 ... 16989772.391884033
// K1AA's long way: the perimeter of the ellipsoid's section through both
// stations and the centre, summed numerically from 200000 chords (40031.386
// km), less GeodSolve's short way (5360.507 km).
const std::string Logbook =
    "Made by hand\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n"
    "<CALL:5>G4ABC <MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:4>JO01 <EOR>\r\n"
    "<call:4>K1AA <gridsquare:6>FN42aa <ANT_PATH:1>l <Distance:3:N>1.0 <COMMENT:9>keep <EOR><ant_az:1>7<EOR>\r\n"
    "<CALL:4>DL1A <LAT:11>N051 30.000 <LON:11>E010 00.000 <EOR>\r\n"
    "<CALL:3>XYZ <BAND:2>2m <EOR>\r\n"
    "<CALL:2>VK <MY_GRIDSQUARE:8>IO91WM12 <MY_GRIDSQUARE_EXT:2>AB <GRIDSQUARE:6>QF56OD<EOR>\r\n";
const std::string Filled =
    "Made by hand\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n"
    "<CALL:5>G4ABC <MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:4>JO01 <DISTANCE:6>78.136 <ANT_AZ:4>91.3 <EOR>\r\n"
    "<call:4>K1AA <gridsquare:6>FN42aa <ANT_PATH:1>l <Distance:9:N>34670.879 <COMMENT:9>keep <EOR><ant_az:5>108.5<EOR>\r\n"
    "<CALL:4>DL1A <LAT:11>N051 30.000 <LON:11>E010 00.000 <DISTANCE:7>702.368 <ANT_AZ:4>86.2 <EOR>\r\n"
    "<CALL:3>XYZ <BAND:2>2m <EOR>\r\n"
    "<CALL:2>VK <MY_GRIDSQUARE:8>IO91WM12 <MY_GRIDSQUARE_EXT:2>AB <GRIDSQUARE:6>QF56OD<DISTANCE:9>16989.772 <ANT_AZ:4>60.3 <EOR>\r\n";

TEST(AdifFiller, FillsEachContactAndKeepsEveryOtherByte)
{
  // Any cut of the input into pieces gives the same result.
  for (std::size_t piece : {0, 1, 2, 3, 7, 64})
  {
    const CFilled filled = Fill(Logbook, piece);
    EXPECT_EQ(filled.Out, Filled) << "pieces of " << piece;
    EXPECT_EQ(filled.Summary.Contacts, 5);
    EXPECT_EQ(filled.Summary.Filled, 4);
    EXPECT_EQ(filled.Summary.Left, 1);
    EXPECT_EQ(filled.Summary.Skipped, 0);
    EXPECT_EQ(filled.Summary.LongestRecord, 2);
    EXPECT_EQ(filled.Summary.LongestCall, "K1AA");
    ASSERT_EQ(filled.Notes.size(), 1u);
    EXPECT_EQ(filled.Notes[0].Record, 4);
    EXPECT_FALSE(filled.Notes[0].Skipped);
  }
}

TEST(AdifFiller, SphereGivesTheWindowsFigures)
{
  // From IO91WM's centre to JO01's (51.5 N, 1 E) on the sphere of 6378.16 km,
  // by the haversine formula and the initial-bearing formula in Python.
  const CFilled filled =
      Fill("<MY_GRIDSQUARE:6>IO91WM<GRIDSQUARE:4>JO01<EOR>", 0, false, EEarthModel::Sphere);
  EXPECT_EQ(filled.Out, "<MY_GRIDSQUARE:6>IO91WM<GRIDSQUARE:4>JO01<DISTANCE:6>77.976 "
                        "<ANT_AZ:4>91.3 <EOR>");
}

// A record whose positions cannot be used stays as it was, with a reason.
TEST(AdifFiller, LeavesContactsWithoutAUsablePosition)
{
  const struct
  {
    const char* Record;
    bool Home;
    const char* Why;
  } cases[] = {
      {"<GRIDSQUARE:4>JO01<EOR>", false, "no own position"},
      {"<MY_GRIDSQUARE:6>IO91WM<EOR>", true, "no position of the other station"},
      {"<MY_LAT:11>N051 30.000<GRIDSQUARE:4>JO01<EOR>", true, "MY_LAT without MY_LON"},
      {"<LAT:11>N051 30.000<LON:11>E010 00.00 <EOR>", true, "LON \"E010 00.00\" is not"},
      {"<LAT:11>E051 30.000<LON:11>E010 00.000<EOR>", true, "LAT \"E051 30.000\" is not"},
      {"<GRIDSQUARE:4>JO0Z<EOR>", true, "GRIDSQUARE \"JO0Z\" is not a locator"},
      {"<GRIDSQUARE:6>JO01AA<GRIDSQUARE_EXT:2>AB<EOR>", true, "needs an 8-character GRIDSQUARE"},
      {"<GRIDSQUARE_EXT:2>AB<EOR>", true, "GRIDSQUARE_EXT without GRIDSQUARE"},
      {"<MY_GRIDSQUARE:3>IO9<GRIDSQUARE:4>JO01<EOR>", true, "MY_GRIDSQUARE \"IO9\" is not"},
      {"<GRIDSQUARE:4>JO01<ANT_PATH:1>G<EOR>", true, "ANT_PATH \"G\" is neither S nor L"},
  };
  for (const auto& c : cases)
  {
    const std::string in = std::string("<EOH>\n<CALL:2>AB<GRIDSQUARE:2>JO<EOR>\n") + c.Record +
                           "\n<CALL:2>CD<GRIDSQUARE:2>JO<EOR>\n";
    const CFilled filled = Fill(in, 0, c.Home);
    EXPECT_EQ(filled.Summary.Left, c.Home ? 1 : 3) << c.Record;
    // The neighbours either side are filled only when Home is given; the record itself never.
    const std::size_t start = filled.Out.find(c.Record);
    ASSERT_NE(start, std::string::npos) << c.Record << "\n" << filled.Out;
    ASSERT_EQ(filled.Notes.size(), c.Home ? 1u : 3u) << c.Record;
    const CAdifNote& note = filled.Notes[c.Home ? 0 : 1];
    EXPECT_EQ(note.Record, 2);
    EXPECT_NE(note.Why.find(c.Why), std::string::npos) << note.Why;
  }
}

// A fault stays inside its record: that record comes out as it went in and
// is counted; the records after it are filled as usual.
TEST(AdifFiller, SkipsMalformedRecordsAndKeepsGoing)
{
  const std::string good = "<CALL:2>OK<GRIDSQUARE:4>JO01<EOR>\n";
  const std::string filledGood =
      "<CALL:2>OK<GRIDSQUARE:4>JO01<DISTANCE:6>78.136 <ANT_AZ:4>91.3 <EOR>\n";
  const struct
  {
    std::string Bad;
    const char* Why;
  } cases[] = {
      {"<CALL:abc>G4ABC<GRIDSQUARE:4>JO01<EOR>\n", "a bad length"},
      {"<CALL 4>G4AB<GRIDSQUARE:4>JO01<EOR>\n", "a bad character"},
      {"<CALL:4:>G4AB<GRIDSQUARE:4>JO01<EOR>\n", "a bad type"},
      {"<CALL:4:S1>G4AB<GRIDSQUARE:4>JO01<EOR>\n", "a bad type"},
      {"<NOTES>hi<GRIDSQUARE:4>JO01<EOR>\n", "no length"},
      {"<CALL:1234567890>G4AB<GRIDSQUARE:4>JO01<EOR>\n", "a bad length"},
      {"<CALL:4>G4AB<GRIDSQUARE:4>JO01<\x01\xff>\0junk<EOR>\n"s, "a bad character"},
      {"<" + std::string(70, 'N') + ":1>x<GRIDSQUARE:4>JO01<EOR>\n", "too long a name"},
      // The length runs over the next record's end: neither record is touched.
      {"<NOTES:40>x<EOR>\n<CALL:2>AA<GRIDSQUARE:4>JO01<EOR>\n<GRIDSQUARE:4>JO01<EOR>\n",
       "runs over an <EOR>"},
      {"<EOH><GRIDSQUARE:4>JO01<EOR>\n", "a second header end"},
  };
  for (const auto& c : cases)
  {
    const std::string in = "<EOH>\n" + good + c.Bad + good;
    const CFilled filled = Fill(in, 5);
    EXPECT_EQ(filled.Out, "<EOH>\n" + filledGood + c.Bad + filledGood) << c.Bad;
    EXPECT_EQ(filled.Summary.Skipped, 1) << c.Bad;
    EXPECT_EQ(filled.Summary.Filled, 2) << c.Bad;
    ASSERT_EQ(filled.Notes.size(), 1u) << c.Bad;
    EXPECT_TRUE(filled.Notes[0].Skipped);
    EXPECT_EQ(filled.Notes[0].Record, 2);
    EXPECT_NE(filled.Notes[0].Why.find(c.Why), std::string::npos) << filled.Notes[0].Why;
  }
}

TEST(AdifFiller, AnUnendedLastRecordComesOutAsItWent)
{
  const struct
  {
    const char* Tail;
    const char* Why;
  } cases[] = {
      {"<CALL:2>AB<GRIDSQUARE:4>JO01", "no <EOR>"},
      {"<CALL:2>AB<GRIDSQUARE:40>JO01", "runs past the end"},
      {"<CALL:2>AB<GRIDSQ", "no <EOR>"},
      {"<", "no <EOR>"},
  };
  for (const auto& c : cases)
  {
    const std::string in = std::string("<GRIDSQUARE:4>JO01<EOR>\n") + c.Tail;
    const CFilled filled = Fill(in, 3);
    EXPECT_EQ(filled.Out.substr(filled.Out.size() - std::string(c.Tail).size()), c.Tail);
    EXPECT_EQ(filled.Summary.Contacts, 2);
    EXPECT_EQ(filled.Summary.Filled, 1);
    EXPECT_EQ(filled.Summary.Skipped, 1);
    ASSERT_EQ(filled.Notes.size(), 1u);
    EXPECT_NE(filled.Notes[0].Why.find(c.Why), std::string::npos) << filled.Notes[0].Why;
  }
  // Blank lines after the last record are no record.
  EXPECT_EQ(Fill("<GRIDSQUARE:4>JO01<EOR>\r\n\r\n").Summary.Skipped, 0);
}

TEST(AdifFiller, HeaderRules)
{
  // Text first and no <EOH>: all of it is header, unchanged, and said so.
  const std::string unended = "exported\n<CALL:2>AB<GRIDSQUARE:4>JO01<EOR>\n";
  CFilled filled = Fill(unended);
  EXPECT_EQ(filled.Out, unended);
  EXPECT_TRUE(filled.Summary.HeaderUnended);
  EXPECT_EQ(filled.Summary.Contacts, 0);
  // A header may begin with a field; the tags in a header are never filled,
  // and an <EOH> inside a field's data ends nothing.
  const std::string fielded = "<PROGRAMID:7>Vorlane<NOTE:5><EOH><EOH>\n<GRIDSQUARE:4>JO01<EOR>";
  filled = Fill(fielded, 1);
  EXPECT_EQ(filled.Out, "<PROGRAMID:7>Vorlane<NOTE:5><EOH><EOH>\n<GRIDSQUARE:4>JO01"
                        "<DISTANCE:6>78.136 <ANT_AZ:4>91.3 <EOR>");
  EXPECT_EQ(filled.Summary.Filled, 1);
  // No header at all.
  filled = Fill("<GRIDSQUARE:4>JO01<eor>");
  EXPECT_EQ(filled.Summary.Filled, 1);
  EXPECT_EQ(filled.Summary.Contacts, 1);
  // A stray "<" in a header's text is text.
  filled = Fill("by <my logger> 1.0\n<EOH>\n<GRIDSQUARE:4>JO01<EOR>");
  EXPECT_EQ(filled.Summary.Filled, 1);
  EXPECT_TRUE(filled.Notes.empty());
}

TEST(AdifFiller, AnOversizedRecordStreamsThroughUnchanged)
{
  const std::string notes(AdifRecordMaxBytes + 10, 'x');
  const std::string big = "<NOTES:" + std::to_string(notes.size()) + ">" + notes +
                          "<GRIDSQUARE:4>JO01<EOR>\n";
  const std::string in = big + "<GRIDSQUARE:4>JO01<EOR>\n";
  const CFilled filled = Fill(in, 1 << 16);
  EXPECT_EQ(filled.Out, big + "<GRIDSQUARE:4>JO01<DISTANCE:6>78.136 <ANT_AZ:4>91.3 <EOR>\n");
  EXPECT_EQ(filled.Summary.Skipped, 1);
  EXPECT_EQ(filled.Summary.Filled, 1);
}

TEST(AdifFiller, EmptyFieldsCountAsAbsentAndBlanksAroundValuesAreDropped)
{
  const CFilled filled =
      Fill("<MY_GRIDSQUARE:0><GRIDSQUARE:6> JO01 <ANT_PATH:0><DISTANCE:0><EOR>");
  EXPECT_EQ(filled.Out, "<MY_GRIDSQUARE:0><GRIDSQUARE:6> JO01 <ANT_PATH:0><DISTANCE:6>78.136"
                        "<ANT_AZ:4>91.3 <EOR>");
}
} // namespace
