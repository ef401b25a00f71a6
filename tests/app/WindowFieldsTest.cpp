// The window shows the conversion's results: run on the same inputs, every
// field and label the window has holds what CConversion gives, in every
// notation, either unit, with and without Home, and for every site.
#include "app/VorlaneLogic.h"
#include "convert/Conversion.h"
#include "convert/ResultTexts.h"
#include "sites/SiteList.h"
#include "support/PlainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// VORLANE_DATA_DIR must be defined by the build. The window's objects and every reference
// conversion read the site list and terrain from this one folder, so both sides work from the same
// data.
const std::string DataDir = VORLANE_DATA_DIR;
const std::string SiteFile = DataDir + "/sites.dat";

// Format is used twice: the window takes it as its notation index, and the test casts it to
// ELocatorFormat for the conversion, so the window's index order has to match that enum's order.
struct CInput
{
  int Format; // the window's notation index
  const char* Text;
};

// The table mixes valid and invalid texts in four notations. The invalid ones matter as much as
// the valid ones, because the window's "Invalid" texts are compared too.
const std::vector<CInput> Inputs = {
    {0, "IO91WM"},
    {0, "io91wm"},
    {0, "JO02MM"},
    {0, "CN88GM"},     // on the demo tile
    {0, "RR99XX99XX99"},
    {0, "AA00"},
    {0, "ZZ99"},       // not a locator
    {0, "IO91WM "},    // the window takes the text as typed
    {1, "SU4587"},
    {1, "TQ388773"},
    {1, "NN1234567890"},
    {1, "HP6099"},
    {1, "XX12"},
    {2, "51.5 N 1.25 W"},
    {2, "51.5 S 1.25 E"},
    {2, "-51.5 S 0 E"},
    {2, "51.5 N 1.25 W EXTRA"},
    {2, "95 N 0 E"},
    {2, "49.5 N 123.5 W"},  // land on the demo tile
    {2, "48.5 N 125.5 W"},  // sea on the demo tile
    {2, "90 N 180 E"},
    {2, "51.52283 N 0.1210062 W"}, // within rounding of Home
    {2, "51.5"},
    {3, "51 30 0 N 0 7 30 W"},
    {3, "0 0 0 N 180 0 0 W"},
    {3, "-1 30 0 N 0 0 0 E"},
    {3, "49 30 0 N 123 30 0 W"},
    {3, "51 30 N"},
};

class CWindowUnderTest
{
public:
  // Members are built in declaration order (Window, Objects, then Logic), so the window and the
  // site objects already exist when Logic is handed references to both.
  CWindowUnderTest() : Objects(SiteFile, DataDir), Logic(Window, Objects)
  {
    // The window is given its logic only in the body, because Logic's constructor already needs
    // Window.
    Window.Attach(&Logic);
  }
  // Sets notation, unit and base text the way a user would, then runs the handler for a change of
  // the base field. The unit is stored inverted because the window keeps a metric flag, not an
  // imperial one.
  void Show(int format, const std::string& text, bool imperial)
  {
    Window.FormatIndex = format;
    Window.Metric = !imperial;
    Window.Edits[EEdit::BaseLocator] = text;
    Logic.RunGuarded(&CVorlaneLogic::BaseLocatorChange);
  }
  // Home is always entered in metric and then taken with the Set Home handler, so it is read in
  // the notation given here from the base field.
  void SetHome(int format, const std::string& text)
  {
    Show(format, text, false);
    Logic.RunGuarded(&CVorlaneLogic::SetHomeClick);
  }
  // Selects a site by its index in the list the window loaded from SiteFile. That index has to
  // follow CSiteList's order, or the site test would pair the window with the wrong record.
  void ShowSite(int index, bool imperial)
  {
    Window.FormatIndex = FormatSiteName;
    Window.SitesIndex = index;
    Window.Metric = !imperial;
    Logic.RunGuarded(&CVorlaneLogic::BaseLocatorChange);
  }

  CPlainWindow Window;
  CProcessObjects Objects;
  CVorlaneLogic Logic;
};

// Compares every result field with the record. When home is true and the record is valid, it also
// compares the range and bearing captions, which need record.Path to be set.
void ExpectSameFields(const CPlainWindow& window, const CRecord& record, bool home)
{
  EXPECT_EQ(window.GetEditText(EEdit::LatLonField), record.Valid ? record.Decimal : "Invalid");
  // Ties validity to the field, so a record marked valid whose decimal text happens to be
  // "Invalid" still fails.
  EXPECT_EQ(window.GetEditText(EEdit::LatLonField) != "Invalid", record.Valid);
  EXPECT_EQ(window.GetEditText(EEdit::Maid8), record.Maidenhead);
  EXPECT_EQ(window.GetEditText(EEdit::OS6), record.Ngr);
  EXPECT_EQ(window.GetEditText(EEdit::Height), record.Height);
  // The window writes 0 where there is no grid position; the tool writes none.
  const auto gridText = [&record](int metres) {
    // For a valid record with no grid position this gives "0" for both easting and northing; for
    // an invalid record it gives "Invalid".
    return !record.Valid ? std::string("Invalid") : std::to_string(record.Grid ? metres : 0);
  };
  EXPECT_EQ(window.GetEditText(EEdit::Easting), gridText(record.Grid ? record.Grid->Easting : 0));
  EXPECT_EQ(window.GetEditText(EEdit::Northing), gridText(record.Grid ? record.Grid->Northing : 0));
  // The captions are checked only with a Home set and a valid input; in every other case they are
  // left unchecked.
  if (home && record.Valid)
  {
    // A failing ASSERT here returns from this helper only, not from the calling test, so the
    // remaining inputs still run.
    ASSERT_TRUE(record.Path);
    EXPECT_EQ(window.GetCaption(ECaption::Range), "Range " + record.Range);
    EXPECT_EQ(window.GetCaption(ECaption::Bearing), "Bearing " + BearingText(record.Path->BearingDeg) + " deg");
    EXPECT_EQ(window.GetCaption(ECaption::BackBearing),
              "Back " + BearingText(record.Path->BackBearingDeg) + " deg");
  }
}

// From set to std::nullopt is what the site test passes. Terrain comes from the same data folder
// the window uses.
CConversionOptions OptionsFor(std::optional<ELocatorFormat> from, bool imperial)
{
  CConversionOptions options;
  options.From = from;
  options.Imperial = imperial;
  options.TerrainDirectory = DataDir;
  return options;
}

// Runs 3 Home choices by 2 units. Each pair gets a fresh window, so an earlier Home or unit cannot
// carry over. Inputs within a pair share one window, so each Show also checks that the previous
// input leaves nothing behind.
TEST(WindowShowsTheConversion, EveryNotationEitherUnitWithAndWithoutHome)
{
  for (const char* home : {static_cast<const char*>(nullptr), "IO91WM", "CN88GM"})
    for (bool imperial : {false, true})
    {
      CWindowUnderTest window;
      if (home)
        window.SetHome(0, home);
      for (const CInput& input : Inputs)
      {
        SCOPED_TRACE(std::string(input.Text) + (imperial ? " imperial" : " metric") +
                     " home " + (home ? home : "none"));
        // A fresh conversion for each input. DefaultFields is asked for the Home fields only when
        // a Home is set.
        CConversion conversion(OptionsFor(static_cast<ELocatorFormat>(input.Format), imperial),
                               DefaultFields(false, home != nullptr));
        std::string error;
        if (home)
        {
          // The reference conversion gets the same Home text the window was given in notation 0.
          ASSERT_TRUE(conversion.SetHome(home, error)) << error;
        }
        CRecord record;
        conversion.Convert(input.Text, record);
        window.Show(input.Format, input.Text, imperial);
        ExpectSameFields(window.Window, record, home != nullptr);
      }
    }
}

// Home lies on the demo tile, so every site gets range and bearing captions to compare as well as
// heights.
TEST(WindowShowsTheConversion, EverySiteOfTheSampleList)
{
  const CSiteList sites(SiteFile);
  // Stops the test if the list is empty, since an empty list would make the loop check nothing.
  ASSERT_GT(sites.GetCount(), 0);
  for (bool imperial : {false, true})
  {
    CWindowUnderTest window;
    window.SetHome(2, "49.5 N 123.5 W");
    CConversion conversion(OptionsFor(std::nullopt, imperial), DefaultFields(true, true));
    std::string error;
    ASSERT_TRUE(conversion.SetHome("49.5 N 123.5 W", error)) << error;
    // One record is reused across all sites, so ConvertSite has to rewrite every compared field
    // each time, or a value from an earlier site would linger.
    CRecord record;
    for (int i = 0; i < sites.GetCount(); ++i)
    {
      SCOPED_TRACE(sites.GetPoint(i).GetName());
      conversion.ConvertSite(sites.GetPoint(i), record);
      window.ShowSite(i, imperial);
      // The result panel's caption has to carry the site's name.
      EXPECT_EQ(window.Window.GetCaption(ECaption::ResultPanel), record.Name);
      ExpectSameFields(window.Window, record, true);
    }
  }
}
} // namespace
