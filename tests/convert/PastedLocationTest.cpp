#include "convert/PastedLocation.h"

#include "convert/InputForms.h"
#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double SamePosition = 1e-9; // degrees

// The plain forms, read by the readers --from uses for them.
enum class EPlain
{
  Maidenhead, // CLocator's Maidenhead reader
  Grid,       // CLocator's grid reference reader
  Dec,        // the window's decimal reading
  Dms,        // the window's degrees-minutes-seconds reading
};

void ReadPlain(EPlain plain, const std::string& text, double& latitude, double& longitude)
{
  switch (plain)
  {
  case EPlain::Maidenhead:
  case EPlain::Grid:
  {
    const CLocator location(text, plain == EPlain::Maidenhead ? LocatorFormatMaidenhead
                                                                : LocatorFormatGridReference);
    ASSERT_TRUE(location.IsValid()) << text;
    latitude = location.GetLatitude();
    longitude = location.GetLongitude();
    return;
  }
  case EPlain::Dec: ReadDecimalForm(text, latitude, longitude); return;
  case EPlain::Dms: ReadDmsForm(text, latitude, longitude); return;
  }
}

struct CAccepted
{
  const char* Text;
  EPastedForm Form;
  EPlain Plain;
  const char* PlainText;
};

// Every form people paste, beside the plain form that must give its position.
// Decimal minutes have no plain text of their own: their plain form is the
// degrees-minutes-seconds text with the fraction of a minute in seconds
// (30.443' = 30' 26.58").
const std::vector<CAccepted> Accepted = {
    // Degrees, minutes and seconds with straight and typographic marks, the
    // letters after or before, as maps and encyclopaedias print them.
    {"51°30'26\"N 0°7'39\"W", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"},
    {"51° 30′ 26″ N, 0° 07′ 39″ W", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"},
    {"N 51°30'26\" W 0°7'39\"", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"},
    {"51°30'26.4\"N 0°07'39.1\"W", EPastedForm::Dms, EPlain::Dms, "51 30 26.4 N 0 07 39.1 W"},
    {"51°30’26”N 0°7’39”W", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"},
    {"51º30'26''N 0º7'39''W", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"}, // º and ''
    {"51°\u00A030′\u00A026″\u00A0N 0°\u00A07′\u00A039″\u00A0W", EPastedForm::Dms, EPlain::Dms,
     "51 30 26 N 0 7 39 W"}, // no-break spaces
    {"51 30 26 N 0 7 39 W", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"},
    {"33°51′24″S 151°12′55″E", EPastedForm::Dms, EPlain::Dms, "33 51 24 S 151 12 55 E"},
    // The letters say which angle is which, so longitude may come first.
    {"W 0°7'39\" N 51°30'26\"", EPastedForm::Dms, EPlain::Dms, "51 30 26 N 0 7 39 W"},
    // Whole minutes on one angle, seconds on the other.
    {"52°12′N 0°7′39″E", EPastedForm::Dms, EPlain::Dms, "52 12 0 N 0 7 39 E"},
    // Degrees and decimal minutes, as GPS units and geocaching write them.
    {"N 51° 30.443 W 000° 07.652", EPastedForm::DegreesMinutes, EPlain::Dms,
     "51 30 26.58 N 0 7 39.12 W"},
    {"51 30.443N 0 7.652W", EPastedForm::DegreesMinutes, EPlain::Dms, "51 30 26.58 N 0 7 39.12 W"},
    {"N51 30.443 W0 07.652", EPastedForm::DegreesMinutes, EPlain::Dms, "51 30 26.58 N 0 7 39.12 W"},
    {"N 51° 30.443' W 0° 7.652'", EPastedForm::DegreesMinutes, EPlain::Dms,
     "51 30 26.58 N 0 7 39.12 W"},
    {"s33 51.4 e151 12.9", EPastedForm::DegreesMinutes, EPlain::Dms, "33 51 24 S 151 12 54 E"},
    // Decimal degrees with letters, degree signs and a comma.
    {"51.5074° N, 0.1278° W", EPastedForm::Decimal, EPlain::Dec, "51.5074 N 0.1278 W"},
    {"N51.5074 W0.1278", EPastedForm::Decimal, EPlain::Dec, "51.5074 N 0.1278 W"},
    {"51.5074N 0.1278W", EPastedForm::Decimal, EPlain::Dec, "51.5074 N 0.1278 W"},
    {"51.5074 n 0.1278 w", EPastedForm::Decimal, EPlain::Dec, "51.5074 N 0.1278 W"},
    {"51.5 N 1.25 W", EPastedForm::Decimal, EPlain::Dec, "51.5 N 1.25 W"},
    {"+51.5 N 1.25 W", EPastedForm::Decimal, EPlain::Dec, "51.5 N 1.25 W"}, // sign agrees
    // Signed decimal degrees: always latitude first.
    {"51.5074, -0.1278", EPastedForm::SignedDecimal, EPlain::Dec, "51.5074 N 0.1278 W"},
    {"51.5074 -0.1278", EPastedForm::SignedDecimal, EPlain::Dec, "51.5074 N 0.1278 W"},
    {"51.5074°, −0.1278°", EPastedForm::SignedDecimal, EPlain::Dec,
     "51.5074 N 0.1278 W"}, // U+2212 minus
    {"-33.8568; +151.2153", EPastedForm::SignedDecimal, EPlain::Dec, "33.8568 S 151.2153 E"},
    {"0.1278 51.5074", EPastedForm::SignedDecimal, EPlain::Dec,
     "0.1278 N 51.5074 E"}, // never swapped, however British the numbers look
    // Grid references as walking guides print them, any case.
    {"TQ 388 773", EPastedForm::GridReference, EPlain::Grid, "TQ388773"},
    {"TQ 38877 77320", EPastedForm::GridReference, EPlain::Grid, "TQ3887777320"},
    {"NN 166 712", EPastedForm::GridReference, EPlain::Grid, "NN166712"},
    {"nn166712", EPastedForm::GridReference, EPlain::Grid, "NN166712"},
    {"Tq388 773", EPastedForm::GridReference, EPlain::Grid, "TQ388773"},
    {"SU 4587", EPastedForm::GridReference, EPlain::Grid, "SU4587"},
    {"  HP 62 08  ", EPastedForm::GridReference, EPlain::Grid, "HP6208"},
    // Maidenhead with blanks around, any case.
    {"  io91wm  ", EPastedForm::Maidenhead, EPlain::Maidenhead, "IO91WM"},
    {"Io91Wm", EPastedForm::Maidenhead, EPlain::Maidenhead, "IO91WM"},
    // Also grid references, but in squares with no British land.
    {"JO01", EPastedForm::Maidenhead, EPlain::Maidenhead, "JO01"},
    {"JO02", EPastedForm::Maidenhead, EPlain::Maidenhead, "JO02"},
    {"jo31", EPastedForm::Maidenhead, EPlain::Maidenhead, "JO31"},
    {"NE12", EPastedForm::Maidenhead, EPlain::Maidenhead, "NE12"},
    {"HA12", EPastedForm::Maidenhead, EPlain::Maidenhead, "HA12"},
};

TEST(PastedLocation, EveryFormReadsAsItsPlainForm)
{
  CPastedLocationReader reader;
  for (const CAccepted& c : Accepted)
  {
    SCOPED_TRACE(c.Text);
    double latitude = 0.0;
    double longitude = 0.0;
    ReadPlain(c.Plain, c.PlainText, latitude, longitude);
    CLocator location;
    std::string error;
    EXPECT_EQ(reader.Read(c.Text, location, error), c.Form) << error;
    ASSERT_TRUE(location.IsValid());
    EXPECT_NEAR(location.GetLatitude(), latitude, SamePosition);
    EXPECT_NEAR(location.GetLongitude(), longitude, SamePosition);
  }
}

// Every form with a plain text of its own gives exactly, not nearly, what
// --from gives for that plain text.
TEST(PastedLocation, PlainFormsGiveTheExplicitReadersPositionExactly)
{
  CPastedLocationReader reader;
  for (const CAccepted& c : Accepted)
  {
    if (c.Form == EPastedForm::DegreesMinutes)
      continue;
    SCOPED_TRACE(c.Text);
    double latitude = 0.0;
    double longitude = 0.0;
    ReadPlain(c.Plain, c.PlainText, latitude, longitude);
    CLocator location;
    std::string error;
    ASSERT_NE(reader.Read(c.Text, location, error), EPastedForm::None) << error;
    EXPECT_EQ(location.GetLatitude(), latitude);
    EXPECT_EQ(location.GetLongitude(), longitude);
  }
}

// Plain texts with blanks take a quick road; with tabs they take the general
// one. Both must read every text alike.
TEST(PastedLocation, TabsReadLikeBlanks)
{
  CPastedLocationReader reader;
  for (const CAccepted& c : Accepted)
  {
    std::string tabbed = c.Text;
    std::replace(tabbed.begin(), tabbed.end(), ' ', '\t');
    SCOPED_TRACE(tabbed);
    CLocator withBlanks;
    CLocator withTabs;
    std::string error;
    EXPECT_EQ(reader.Read(c.Text, withBlanks, error), c.Form) << error;
    EXPECT_EQ(reader.Read(tabbed, withTabs, error), c.Form) << error;
    EXPECT_EQ(withTabs.GetLatitude(), withBlanks.GetLatitude());
    EXPECT_EQ(withTabs.GetLongitude(), withBlanks.GetLongitude());
  }
}

struct CRefused
{
  const char* Text;
  const char* ErrorPart;
};

TEST(PastedLocation, RefusedTextsSayWhyAndNeverGuess)
{
  const std::vector<CRefused> cases = {
      {"-51.5 N 0.1 W", "minus sign contradicts the letter N"},
      {"51.5 N -0.1 E", "minus sign contradicts the letter E"},
      {"+51.5 S 0.1 W", "plus sign contradicts the letter S"},
      // The window would turn "-51.5 S" north; which was meant is a guess.
      {"-51.5 S 0.1 W", "both a minus sign and the letter S"},
      {"51 60 0 N 0 7 39 W", "minutes must be below 60"},
      {"N 51 60.5 W 0 7.652", "minutes must be below 60"},
      {"51 30 60 N 0 7 39 W", "seconds must be below 60"},
      {"51°30'59.99\"N 0°7'60\"W", "seconds must be below 60"},
      {"91 N 0 E", "latitude out of range"},
      {"90 0 1 N 0 0 0 E", "latitude out of range"}, // each part fine, the sum is not
      {"91, 0", "latitude out of range"},
      {"-90.5 0", "latitude out of range"},
      {"51 N 181 E", "longitude out of range"},
      {"51.5, -181", "longitude out of range"},
      {"0 0 0 N 180 0 0.1 W", "longitude out of range"},
      {"N 51 N 0", "two latitude letters"},
      {"N 51 30 S 0 7", "two latitude letters"},
      {"51 E 0 W", "two longitude letters"},
      {"51.5 N 0.1", "hemisphere letter to both"},
      {"51.5 30 N 0 W", "only the last number of an angle may have a fraction"},
      {"51 30' 26° N 0 7 39 W", "marks"},
      {"51 -30 0 N 0 7 39 W", "a sign belongs to the degrees only"},
      {"51°30'N 0.1278°W", "different forms"},
      {"51.5 N W 0.1", "all before or all after"},
      {"51.5, N 0.1 W", "a comma goes between latitude and longitude"},
      // No letters: only a pair of decimal degrees, never minutes.
      {"51 30 0 0 7 30", "not a location"},
      {"51°30' -0°7'", "minutes and seconds need hemisphere letters"},
      {"51.5", "not a location"},
      {"", "not a location"},
      {"1.5-2", "not a location"},
      {"51.5.5 N 0 W", "not a location"},
      {"51.5 N 1.25 W EXTRA", "not a location"},
      {"51.5 North 1.25 West", "not a location"},
      {"51.5 X 1.25 W", "not a location"},
      {"51.5, , -0.1", "not a location"},
      {"garbage", "neither a Maidenhead locator nor a National Grid reference"},
      {"IO91 WM", "neither a Maidenhead locator nor a National Grid reference"},
      {"TQ 388 7730", "neither a Maidenhead locator nor a National Grid reference"},
      {"TQ 38 77 3", "neither a Maidenhead locator nor a National Grid reference"},
      // A grid reference only, but in the sea: typed by mistake, or meant for --from ngr.
      {"JM 123 456", "square JM, which holds no land of Great Britain"},
      {"tw123456", "square TW, which holds no land of Great Britain"},
  };
  CPastedLocationReader reader;
  for (const CRefused& c : cases)
  {
    SCOPED_TRACE(c.Text);
    CLocator location;
    std::string error;
    EXPECT_EQ(reader.Read(c.Text, location, error), EPastedForm::None);
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
  }
}

// Texts of no known shape list what would have been read.
TEST(PastedLocation, ShapelessTextsNameTheFormsAccepted)
{
  CPastedLocationReader reader;
  for (const char* text : {"garbage", "51.5", "51.5 N 1.25 W EXTRA"})
  {
    CLocator location;
    std::string error;
    reader.Read(text, location, error);
    for (const char* form : {"Maidenhead locator", "National Grid reference", "decimal degrees",
                             "degrees and minutes", "degrees, minutes and seconds", "latitude first"})
      EXPECT_NE(error.find(form), std::string::npos) << text << ": " << error;
  }
}

// A locator whose grid square holds British land has two plausible readings:
// both are named, neither is chosen.
TEST(PastedLocation, TwoPlausibleReadingsAreRefusedNamingBoth)
{
  CPastedLocationReader reader;
  for (const std::string text : {"NN12", "no12", "HP80", "NR35"})
  {
    SCOPED_TRACE(text);
    CLocator location;
    std::string error;
    EXPECT_EQ(reader.Read(text, location, error), EPastedForm::None);
    const std::string asLocator = CLocator(text, LocatorFormatMaidenhead).GetText(LocatorFormatDecimal);
    const std::string asGrid = CLocator(text, LocatorFormatGridReference).GetText(LocatorFormatDecimal);
    EXPECT_NE(error.find("ambiguous"), std::string::npos) << error;
    EXPECT_NE(error.find(asLocator), std::string::npos) << error;
    EXPECT_NE(error.find(asGrid), std::string::npos) << error;
  }
}

} // namespace

// UTM, MGRS and Irish Grid references are read by their shapes, and no text
// of those shapes is one the other forms would take: adding them made no
// new ambiguity.
TEST(PastedLocation, WorldGridsAreKnownByShapeAlone)
{
  struct
  {
    const char* Text;
    EPastedForm Form;
    double Latitude, Longitude; // GeoConvert / cs2cs of the text
  } cases[] = {
      {"30N 699316 5710164", EPastedForm::Utm, 51.5074023, -0.1278032},
      {"30n 699316, 5710164", EPastedForm::Utm, 51.5074023, -0.1278032},
      {"UPS S 2000000 2000000", EPastedForm::Utm, -90.0, 0.0},
      {"30UXC9931610163", EPastedForm::Mgrs, 51.5073976, -0.1277963},
      {"30u xc 99316 10163", EPastedForm::Mgrs, 51.5073976, -0.1277963},
      {"ZAH0000000000", EPastedForm::Mgrs, 89.9999936, 135.0},
      {"O 15 34", EPastedForm::IrishGrid, 53.3483486, -6.2663745},
      {"O1534", EPastedForm::IrishGrid, 53.3483486, -6.2663745},
      {"V 803 844", EPastedForm::IrishGrid, 51.9997087, -9.7429063},
      {"N 51", EPastedForm::IrishGrid, 53.1828989, -7.1780587}, // square N, not half a latitude
  };
  constexpr double Microdegree = 1e-6;
  CPastedLocationReader reader;
  for (const auto& c : cases)
  {
    CLocator location;
    std::string error;
    ASSERT_EQ(reader.Read(c.Text, location, error), c.Form) << c.Text << ": " << error;
    EXPECT_NEAR(location.GetLatitude(), c.Latitude, Microdegree) << c.Text;
    if (std::abs(c.Latitude) < 90.0)
    {
      EXPECT_NEAR(location.GetLongitude(), c.Longitude, Microdegree) << c.Text;
    }
    CLocator other;
    EXPECT_EQ(reader.ReadDesignForms(c.Text, other, error), EPastedForm::None) << c.Text;
  }
  // Two letters stay the National Grid's, as before.
  CLocator location;
  std::string error;
  EXPECT_EQ(reader.Read("OV 15 34", location, error), EPastedForm::GridReference);
  EXPECT_EQ(reader.Read("TQ 388 773", location, error), EPastedForm::GridReference);
}

TEST(PastedLocation, WorldGridShapesWithBadValuesSayWhy)
{
  struct
  {
    const char* Text;
    const char* ErrorPart;
  } cases[] = {
      {"61N 699316 5710164", "as a UTM reference: UTM zone must be 1 to 60"},
      {"30N 99999999 5710164", "as a UTM reference: Easting"},
      {"30IXC9931610163", "as an MGRS reference: Band letter I"},
      {"E 50 50", "as an Irish Grid reference: outside Ireland"},
  };
  CPastedLocationReader reader;
  for (const auto& c : cases)
  {
    CLocator location;
    std::string error;
    EXPECT_EQ(reader.Read(c.Text, location, error), EPastedForm::None) << c.Text;
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << c.Text << ": " << error;
  }
}
