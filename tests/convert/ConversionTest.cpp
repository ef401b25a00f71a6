/*
 * Tests how CConversion reads location texts into a CRecord: validity and error texts, the
 * formatted notations, grid coordinates, terrain heights, range and bearings from a home, site
 * names, field lists and the OSTN15 fallback. The Convert helper points every conversion at the
 * sample data directory, builds it with the default fields and returns the filled record, so each
 * test states only its options and input. Expected values mostly come from CLocator reading or
 * writing the same text in a fixed notation, so exact equality checks that the conversion takes
 * the same path rather than a near one.
 */
#include "convert/Conversion.h"
#include "convert/Notation.h"
#include "locator/FixedText.h"
#include "sites/Point.h"
#include "sites/SiteList.h"
#include "terrain/TileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace
{
// The first flag is false here, while the sites test passes true; home decides whether fields that
// need a home are included.
std::vector<EField> AllFields(bool home) { return DefaultFields(false, home); }

// The options are taken by value, so setting the data directory never changes the caller's copy,
// and any directory the caller set is replaced.
CRecord Convert(const std::string& text, CConversionOptions options = {})
{
  options.TerrainDirectory = VORLANE_DATA_DIR;
  CConversion conversion(options, AllFields(false));
  CRecord record;
  // The return value is ignored; callers read record.Valid and record.Error instead.
  conversion.Convert(text, record);
  return record;
}

// Auto reads each notation as the notation's own reader does.
TEST(Conversion, AutoReadsEveryNotation)
{
  struct CCase
  {
    const char* Text;
    double Latitude;
    double Longitude;
  };
  const CLocator locator("IO91WM", LocatorFormatMaidenhead);
  const CLocator grid("SU4587", LocatorFormatGridReference);
  const CLocator seaSquareLocator("JO01", LocatorFormatMaidenhead);
  // Expected values are CLocator's own readings or exact numbers, and EXPECT_EQ demands the same
  // doubles, not close ones; for example "0 7 30 W" is 7.5 minutes, exactly -0.125.
  const std::vector<CCase> cases = {
      {"IO91WM", locator.GetLatitude(), locator.GetLongitude()},
      {"io91wm", locator.GetLatitude(), locator.GetLongitude()},
      {"SU4587", grid.GetLatitude(), grid.GetLongitude()},
      {"51.5 N 1.25 W", 51.5, -1.25},
      {"51.5n1.25w", 51.5, -1.25},
      {"51.5 S 1.25 E", -51.5, 1.25},
      {"51 30 0 N 0 7 30 W", 51.5, -0.125},
      {"51 30 0 S 0 7 30 E", -51.5, 0.125},
      {"51.5, -1.25", 51.5, -1.25},
      {"51.5 -1.25", 51.5, -1.25},
      {"-51.5,+1.25", -51.5, 1.25},
      {"0 0 0 N 180 0 0 W", 0.0, -180.0},
      // Pasted forms; JO is a grid square of open sea, so JO01 is a locator.
      {"su 45 87", grid.GetLatitude(), grid.GetLongitude()},
      {"JO01", seaSquareLocator.GetLatitude(), seaSquareLocator.GetLongitude()},
      {"51°30'0\"N 0°7'30\"W", 51.5, -0.125},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Text);
    const CRecord record = Convert(c.Text);
    // ASSERT returns from the whole test, so one failed case ends the remaining cases too.
    ASSERT_TRUE(record.Valid) << record.Error;
    EXPECT_EQ(record.Latitude, c.Latitude);
    EXPECT_EQ(record.Longitude, c.Longitude);
  }
}

TEST(Conversion, InvalidInputsSayWhyAndShowInvalid)
{
  struct CCase
  {
    const char* Text;
    const char* ErrorPart;
  };
  const std::vector<CCase> cases = {
      {"95 N 0 E", "latitude out of range"},
      {"51.5, -181", "longitude out of range"},
      {"garbage", "neither a Maidenhead locator nor a National Grid reference"},
      {"51.5", "not a location"},
      // The window's reading would ignore the word and the odd letter; auto does not guess.
      {"51.5 N 1.25 W EXTRA", "not a location"},
      {"51.5 X 1.25 W", "not a location"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Text);
    const CRecord record = Convert(c.Text);
    EXPECT_FALSE(record.Valid);
    EXPECT_NE(record.Error.find(c.ErrorPart), std::string::npos) << record.Error;
    // On failure every text field reads "Invalid", and the grid and height are left empty,
    // whatever the cause.
    for (const std::string& text : {record.Decimal, record.Dms, record.Maidenhead, record.Ngr,
                                    record.Height})
      EXPECT_EQ(text, "Invalid");
    EXPECT_FALSE(record.Grid);
    EXPECT_FALSE(record.HasHeight);
  }
}

// A 4-character text is both a locator and a grid reference: auto names both
// readings, --from picks one.
TEST(Conversion, AmbiguousTextNeedsFrom)
{
  const CRecord ambiguous = Convert("NN12");
  EXPECT_FALSE(ambiguous.Valid);
  // Both readings are written as decimal text, the same text the record's Decimal field carries
  // when From picks that notation.
  const std::string asLocator = CLocator("NN12", LocatorFormatMaidenhead).GetText(LocatorFormatDecimal);
  const std::string asGrid = CLocator("NN12", LocatorFormatGridReference).GetText(LocatorFormatDecimal);
  EXPECT_NE(ambiguous.Error.find("ambiguous"), std::string::npos);
  EXPECT_NE(ambiguous.Error.find(asLocator), std::string::npos) << ambiguous.Error;
  EXPECT_NE(ambiguous.Error.find(asGrid), std::string::npos) << ambiguous.Error;

  CConversionOptions options;
  options.From = LocatorFormatMaidenhead;
  EXPECT_EQ(Convert("NN12", options).Decimal, asLocator);
  options.From = LocatorFormatGridReference;
  EXPECT_EQ(Convert("NN12", options).Decimal, asGrid);
}

// Every "--from X" a refusal advises reads the same text when followed: the
// advice is never a dead end. Blanks and case are as auto took them.
TEST(Conversion, AdvisedFromReadsTheText)
{
  const char* texts[] = {
      "SG 161 919", "sg 161 919", "SG161919", "Sg 16191 91919", "SG  16 19",
      "jo 01",      "NN12",       "nn12",     "HP51",
  };
  // Captures each lower-case notation name the refusal suggests after "--from".
  const std::regex advice("--from ([a-z]+)");
  for (const char* text : texts)
  {
    SCOPED_TRACE(text);
    const CRecord refused = Convert(text);
    ASSERT_FALSE(refused.Valid);
    int advised = 0;
    for (std::sregex_iterator it(refused.Error.begin(), refused.Error.end(), advice), end;
         it != end; ++it, ++advised)
    {
      const std::string name = (*it)[1];
      SCOPED_TRACE("--from " + name);
      CConversionOptions options;
      // The advised name must map to a notation, and following it must give a valid record.
      ASSERT_TRUE(NotationFromName(name, options.From));
      ASSERT_TRUE(options.From.has_value());
      const CRecord followed = Convert(text, options);
      EXPECT_TRUE(followed.Valid) << followed.Error;
    }
    // Each refusal must advise at least one "--from".
    EXPECT_GT(advised, 0) << refused.Error;
  }
}

// --from ngr takes the blanks auto takes, and no others.
TEST(Conversion, FromNgrTakesTheBlanksAutoTakes)
{
  CConversionOptions ngr;
  ngr.From = LocatorFormatGridReference;
  // The unspaced reference gives the expected decimal, which every accepted spacing must match
  // under both ngr and auto.
  const std::string expected = Convert("TQ388773", ngr).Decimal;
  for (const char* text : {"TQ 388 773", "tq 388773", "TQ\t388 773", "TQ388 773"})
  {
    SCOPED_TRACE(text);
    const CRecord record = Convert(text, ngr);
    EXPECT_TRUE(record.Valid) << record.Error;
    EXPECT_EQ(record.Decimal, expected);
    EXPECT_EQ(Convert(text).Decimal, expected) << "auto reads it the same";
  }
  // These split the letters, or split the digits into unequal halves or into more than two groups,
  // and are refused with this exact message.
  for (const char* text : {"T Q388773", "TQ 3887 73", "TQ 38 87 73", "TQ388 77 3"})
  {
    SCOPED_TRACE(text);
    const CRecord record = Convert(text, ngr);
    EXPECT_FALSE(record.Valid);
    EXPECT_EQ(record.Error, "not a National Grid reference");
  }
}

// --from dec and dms are the window's loose readings, trailing words and all.
TEST(Conversion, FromDecAndDmsReadLikeTheWindow)
{
  CConversionOptions options;
  options.From = LocatorFormatDecimal;
  const CRecord extra = Convert("51.5 N 1.25 W EXTRA", options);
  ASSERT_TRUE(extra.Valid);
  EXPECT_EQ(extra.Longitude, -1.25);
  // The minus and the S cancel: -51.5 S reads as 51.5 north.
  EXPECT_EQ(Convert("-51.5 S 0 E", options).Latitude, 51.5);
  EXPECT_FALSE(Convert("IO91WM", options).Valid);
  // The loose decimal reading still checks the range afterwards.
  EXPECT_NE(Convert("95 N 0 E", options).Error.find("latitude out of range"), std::string::npos);

  options.From = LocatorFormatDms;
  EXPECT_EQ(Convert("51 30 0 N 0 7 30 W", options).Longitude, -0.125);
  // A DMS reading needs three parts for each angle, so a decimal text fails.
  EXPECT_FALSE(Convert("51.5 N 1.25 W", options).Valid);
}

TEST(Conversion, PrecisionOptionsReachTheWriters)
{
  CConversionOptions options;
  options.LocatorLength = 10;
  options.NgrDigits = 10;
  options.Places = 2;
  const CRecord record = Convert("51.5 N 1.25 W", options);
  CLocator location(51.5, -1.25);
  // Places 2 gives two decimals in the decimal text.
  EXPECT_EQ(record.Decimal, "51.50 N   1.25 W");
  EXPECT_EQ(record.Ngr, location.GetTextAs(LocatorFormatGridReference, 10));
  EXPECT_EQ(record.Maidenhead, location.GetTextAs(LocatorFormatMaidenhead, 10));
  // LocatorLength 10 gives a 10-character locator.
  EXPECT_EQ(record.Maidenhead.size(), 10u);
}

TEST(Conversion, GridOnlyInsideTheGrid)
{
  const CRecord inside = Convert("51.5 N 1.25 W");
  ASSERT_TRUE(inside.Grid);
  EXPECT_EQ(inside.Grid->Easting, CLocator(51.5, -1.25).GetEasting());
  EXPECT_EQ(inside.Grid->Northing, CLocator(51.5, -1.25).GetNorthing());
  // This point is outside the grid: the record stays valid, but Grid is empty and Ngr reads
  // "Invalid".
  const CRecord outside = Convert("48.5 N 123.5 W");
  ASSERT_TRUE(outside.Valid);
  EXPECT_FALSE(outside.Grid);
  EXPECT_EQ(outside.Ngr, "Invalid");
}

TEST(Conversion, HeightsFromTheDemoTile)
{
  struct CCase
  {
    const char* Text;
    bool Imperial;
    bool HasHeight;
    int Metres;
    const char* Shown;
  };
  const std::vector<CCase> cases = {
      {"49.5 -123.5", false, true, 508, "508 m"},
      {"49.5 -123.5", true, true, 508, "1667 ft"},
      {"48.5 -125.5", false, false, 0, "Sea"},
      {"48.5 -125.5", true, false, 0, "Sea"},
      {"40 0", false, false, 0, "No Data"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Text);
    CConversionOptions options;
    options.Imperial = c.Imperial;
    const CRecord record = Convert(c.Text, options);
    EXPECT_EQ(record.Height, c.Shown);
    EXPECT_EQ(record.HasHeight, c.HasHeight);
    if (c.HasHeight)
    {
      // HeightM is checked only when a height exists.
      EXPECT_EQ(record.HeightM, c.Metres);
    }
  }
}

struct CRangeCase
{
  const char* Home;
  const char* Here;
  bool Imperial;
  const char* Range;
  const char* Bearing;
  const char* BackBearing;
};

TEST(Conversion, RangeAndBearingsFromHome)
{
  const std::vector<CRangeCase> cases = {
      // The back bearing is its own path's, not the bearing plus 180.
      {"51.5 N 0 E", "52.5 N 1 E", false, "130.7 km", "31.2", "212.0"},
      {"51.5 N 0 E", "52.5 N 1 E", true, "81.2 miles", "31.2", "212.0"},
      // Home is the location as its decimal text reads back: the same input is 0 away.
      {"51.5 N 1.25 W", "51.5 N 1.25 W", false, "0.0 km", "0.0", "0.0"},
      {"IO91WM", "IO91WM", false, "0.0 km", nullptr, nullptr},
      {"51.5 N 0 E", "52.3993 N 0 E", false, "100.1 km", "0.0", "180.0"},
  };
  for (const CRangeCase& c : cases)
  {
    SCOPED_TRACE(std::string(c.Home) + " -> " + c.Here);
    CConversionOptions options;
    options.Imperial = c.Imperial;
    // Only the range and bearing fields are asked for, yet the record must still carry the path.
    CConversion conversion(options, {EField::Range, EField::BearingDeg, EField::BackBearingDeg});
    std::string error;
    ASSERT_TRUE(conversion.SetHome(c.Home, error)) << error;
    CRecord record;
    ASSERT_TRUE(conversion.Convert(c.Here, record));
    ASSERT_TRUE(record.Path);
    EXPECT_EQ(record.Range, c.Range);
    if (c.Bearing)
    {
      EXPECT_EQ(FixedText(record.Path->BearingDeg, 4, 1), c.Bearing);
      EXPECT_EQ(FixedText(record.Path->BackBearingDeg, 4, 1), c.BackBearing);
    }
  }
}

TEST(Conversion, HomeIsTheDisplayedText)
{
  CConversion conversion({}, {EField::RangeKm});
  std::string error;
  ASSERT_TRUE(conversion.SetHome("IO91WM", error));
  // The expected home is the decimal text of IO91WM read back, which differs from the locator's
  // own longitude, as the next check shows.
  CLocator shown(CLocator("IO91WM", LocatorFormatMaidenhead).GetText(LocatorFormatDecimal),
                 LocatorFormatDecimal);
  EXPECT_EQ(conversion.GetHome().GetLatitude(), shown.GetLatitude());
  EXPECT_EQ(conversion.GetHome().GetLongitude(), shown.GetLongitude());
  EXPECT_NE(conversion.GetHome().GetLongitude(),
            CLocator("IO91WM", LocatorFormatMaidenhead).GetLongitude());

  CConversion other({}, {EField::RangeKm});
  // A home that cannot be read is refused and leaves the conversion without a home.
  EXPECT_FALSE(other.SetHome("nowhere", error));
  EXPECT_FALSE(other.HasHome());
}

TEST(Conversion, SitesKeepTheirNamesAndOrder)
{
  CConversion conversion({}, DefaultFields(true, false));
  const CSiteList sites(VORLANE_DATA_DIR "/sites.dat");
  // More than two sites shows the sample list was found and read.
  ASSERT_GT(sites.GetCount(), 2);
  CRecord record;
  for (int i = 0; i < sites.GetCount(); ++i)
  {
    const CPoint site = sites.GetPoint(i);
    conversion.ConvertSite(site, record);
    EXPECT_EQ(record.Name, site.GetName());
    EXPECT_TRUE(record.HasName);
    // A site's validity follows CLocator's check of its coordinates; its name is kept either way.
    EXPECT_EQ(record.Valid, CLocator(site.GetLatitude(), site.GetLongitude()).IsValid());
  }
}

TEST(Fields, ListsAreCheckedAgainstTheOptions)
{
  std::vector<EField> fields;
  std::string error;
  // A blank after a comma is accepted, and the list keeps its given order.
  ASSERT_TRUE(ParseFieldList("easting, northing,input", false, false, fields, error));
  EXPECT_EQ(fields, (std::vector<EField>{EField::Easting, EField::Northing, EField::Input}));

  struct CBad
  {
    const char* List;
    bool Sites;
    bool Home;
    const char* ErrorPart;
  };
  // Unknown names, empty items and repeats are refused, as are home fields without a home and site
  // fields without sites.
  for (const CBad& bad : std::vector<CBad>{{"easting,bogus", false, false, "unknown field 'bogus'"},
                                           {"easting,,northing", false, false, "empty"},
                                           {"ngr,ngr", false, false, "twice"},
                                           {"range", false, false, "needs --home"},
                                           {"name", false, true, "needs --sites"}})
  {
    SCOPED_TRACE(bad.List);
    EXPECT_FALSE(ParseFieldList(bad.List, bad.Sites, bad.Home, fields, error));
    EXPECT_NE(error.find(bad.ErrorPart), std::string::npos) << error;
  }
  // With both sites and home on, the same kinds of names are accepted.
  EXPECT_TRUE(ParseFieldList("name,range_km", true, true, fields, error));
}
// OSTN15 chosen without a usable grid gives the Helmert records to the last
// digit, flagged helmert: the choice never stands for a grid it lacks.
TEST(Conversion, Ostn15WithoutAGridIsTheHelmertRecord)
{
  // A grid path that does not exist makes the OSTN15 object unavailable.
  const COstn15 missing(std::vector<std::string>{"/nowhere/" + std::string(Ostn15GridFileName)});
  ASSERT_FALSE(missing.IsAvailable());
  CConversionOptions ostn15;
  ostn15.Datum = EDatum::Ostn15;
  std::vector<EField> fields = AllFields(false);
  fields.push_back(EField::Datum);
  // Three conversions: the default datum, OSTN15 chosen with no grid object, and OSTN15 given the
  // unavailable grid.
  CConversion helmert({}, fields);
  CConversion noGrid(ostn15, fields);
  CConversion unusable(ostn15, fields, &missing);
  EXPECT_FALSE(noGrid.UsesOstn15());
  EXPECT_FALSE(unusable.UsesOstn15());
  for (const char* text : {"TQ3889077320", "51.5 N 0.1 W", "IO91WM", "61.3 N 1 W"})
  {
    SCOPED_TRACE(text);
    CRecord expected, a, b;
    helmert.Convert(text, expected);
    noGrid.Convert(text, a);
    unusable.Convert(text, b);
    // Both OSTN15 conversions must match the default one to the last bit and report Helmert as the
    // datum used.
    for (const CRecord* r : {&a, &b})
    {
      EXPECT_EQ(r->Latitude, expected.Latitude);
      EXPECT_EQ(r->Longitude, expected.Longitude);
      EXPECT_EQ(r->Decimal, expected.Decimal);
      EXPECT_EQ(r->Ngr, expected.Ngr);
      EXPECT_EQ(r->Grid.has_value(), expected.Grid.has_value());
      if (r->Grid && expected.Grid)
      {
        EXPECT_EQ(r->Grid->Easting, expected.Grid->Easting);
        EXPECT_EQ(r->Grid->Northing, expected.Grid->Northing);
      }
      EXPECT_EQ(r->Datum(), EDatum::Helmert);
    }
  }
}
} // namespace

// A tile's own NODATA value is sea whatever the number: the height text and
// height_m read what the height means, never the bare value.
TEST(Conversion, ATilesOwnNoDataIsSeaWhateverItsValue)
{
  for (const int noData : {-9999, -500})
  {
    SCOPED_TRACE(noData);
    CTileFolder folder;
    // Void grid points west of 1 E, 100 m land east of it.
    folder.WriteTile("W020N40", 2.0, 0.0, 1.0,
                     {{noData, noData, 100}, {noData, noData, 100}, {noData, noData, 100}}, noData);
    for (const bool imperial : {false, true})
    {
      CConversionOptions options;
      options.TerrainDirectory = folder.Dir();
      options.Imperial = imperial;
      CConversion conversion(options, AllFields(false));
      CRecord record;
      // This point lies in the void columns west of 1 E, so it is sea with no height.
      conversion.Convert("1.5 0.5", record);
      EXPECT_EQ(record.Height, "Sea");
      EXPECT_FALSE(record.HasHeight);
      conversion.Convert("1.5 1.5", record);
      // 100 m shows as 328 ft (100 / 0.3048 = 328.08), while HeightM stays 100 in both units.
      EXPECT_EQ(record.Height, imperial ? "328 ft" : "100 m");
      EXPECT_TRUE(record.HasHeight);
      EXPECT_EQ(record.HeightM, 100);
    }
  }
}
