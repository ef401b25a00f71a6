#include "app/VorlaneLogic.h"
#include "locator/FixedText.h"
#include "support/PlainWindow.h"
#include "support/ScratchFolder.h"
#include "terrain/GTOPO30.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const SampleSites = "Test sites\n"
                                "[Alpha]\n"
                                "dec=51.5 N 0 E\n"
                                "[Beta]\n"
                                "dec=52.5 N 1 E\n"
                                "[Gamma]\n"
                                "loc=IO91WM\n"
                                "[Out of range]\n"
                                "dec=95 N 0 E\n";

const std::vector<EEdit> ResultEdits = {EEdit::Height,   EEdit::LatLonField, EEdit::Maid8,
                                        EEdit::Easting,  EEdit::Northing,    EEdit::OS6};

// A temporary folder with an optional site list and an optional one-tile
// terrain set: UKMAP, every grid point of it at the same height.
class CScratch : public CScratchFolder
{
public:
  CScratch() : CScratchFolder("vorlane-app") {}
  // 1-degree grid over 48..62 N, 12 W..6 E, all points at `height`.
  void WriteUniformTile(int height, const std::string& noDataLine = "NODATA -9999\n") const
  {
    constexpr int Rows = 14;
    constexpr int Cols = 18;
    Write("UKMAP.HDR", "BYTEORDER M\nLAYOUT BIL\nNROWS " + std::to_string(Rows) + "\nNCOLS " +
                           std::to_string(Cols) + "\nNBANDS 1\nNBITS 16\nTOTALROWBYTES " +
                           std::to_string(2 * Cols) + "\n" + noDataLine +
                           "ULXMAP -11.5\nULYMAP 61.5\nXDIM 1\nYDIM 1\n");
    std::string grid;
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(height));
    for (int i = 0; i < Rows * Cols; ++i)
    {
      grid += static_cast<char>(value >> 8);
      grid += static_cast<char>(value & 0xFF);
    }
    Write("UKMAP.DEM", grid);
  }
};

// The process-wide objects, a plain window and the logic, wired as at start-up.
struct CApp
{
  explicit CApp(const CScratch& scratch, const std::string& sites = SampleSites)
  {
    if (!sites.empty())
      scratch.Write("sites.dat", sites);
    Objects = std::make_unique<CProcessObjects>(scratch.Path("sites.dat"), scratch.Dir());
    Logic = std::make_unique<CVorlaneLogic>(Window, *Objects);
    Window.Attach(Logic.get());
  }
  std::string Edit(EEdit edit) const { return Window.GetEditText(edit); }
  std::string Caption(ECaption control) const { return Window.GetCaption(control); }
  bool AllInvalid() const
  {
    for (EEdit edit : ResultEdits)
      if (Edit(edit) != "Invalid")
        return false;
    return true;
  }
  // Chooses a notation by code, types a text and returns the decimal result.
  std::string Convert(int format, const std::string& text)
  {
    Window.FormatIndex = format;
    Window.Edits[EEdit::BaseLocator] = "";
    Window.TypeBaseLocator(text);
    Logic->BaseLocatorChange(); // the same text again still runs when asked
    return Edit(EEdit::LatLonField);
  }
  void SetHomeAt(const std::string& decimalText)
  {
    Convert(LocatorFormatDecimal, decimalText);
    Logic->SetHomeClick();
  }

  CPlainWindow Window;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<CVorlaneLogic> Logic;
};
} // namespace

TEST(ProcessObjects, MadeInOrderAndOwnTheTerrainFolder)
{
  CScratch scratch;
  {
    CProcessObjects objects(scratch.Path("missing.dat"), scratch.Dir());
    EXPECT_EQ(objects.SiteList.GetCount(), 0);
    EXPECT_FALSE(objects.HomeLocator.IsValid());
    EXPECT_EQ(objects.HomeSet, 0);
    EXPECT_EQ(objects.TerrainDirectory, scratch.Dir());
  }
  CProcessObjects defaults;
  EXPECT_EQ(defaults.TerrainDirectory, ".");
}

TEST(FormActivate, FillsSitesOnceChoosesSiteNameAndSeedsHome)
{
  CScratch scratch;
  CApp app(scratch);
  app.Logic->FormActivate();
  app.Logic->FormActivate(); // e.g. back from the About box
  EXPECT_EQ(app.Window.Sites, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Out of range"}));
  EXPECT_EQ(app.Window.FormatIndex, FormatSiteName);
  EXPECT_TRUE(app.Window.IsShown(EShown::Sites));
  ASSERT_TRUE(app.Objects->HomeLocator.IsValid());
  EXPECT_EQ(app.Objects->HomeLocator.GetLatitude(), 51.5);
  EXPECT_EQ(app.Objects->HomeSet, 0);
  // No request ran: fields empty, panel captioned as at start.
  EXPECT_EQ(app.Edit(EEdit::LatLonField), "");
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Current Vorlane");
  EXPECT_EQ(app.Window.ChangeEvents, 0);
}

TEST(FormActivate, EmptyOrMissingSiteListStartsWithAnEmptyList)
{
  for (const char* sites : {"", "no sites in here\n"})
  {
    CScratch scratch;
    CApp app(scratch, sites);
    app.Logic->FormActivate();
    EXPECT_TRUE(app.Window.Sites.empty());
    EXPECT_TRUE(app.Window.IsShown(EShown::Sites));
    EXPECT_EQ(app.Window.FormatIndex, FormatSiteName);
    EXPECT_FALSE(app.Objects->HomeLocator.IsValid());
    // Every request with the site name chosen says so, and shows "Invalid".
    app.Window.SetCaption(ECaption::ResultPanel, "Before");
    app.Window.ClickUnit(false);
    app.Window.ClickUnit(true);
    EXPECT_EQ(app.Window.Messages,
              (std::vector<std::string>(2, "Database Missing or Corrupt (sites.dat)")));
    EXPECT_TRUE(app.AllInvalid());
    EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Before");
    EXPECT_TRUE(app.Window.IsShown(EShown::Sites));
  }
}

TEST(BaseLocatorChange, EachNotationGivesTheLocation)
{
  struct CCase
  {
    int Format;
    const char* Text;
    const char* LatLon; // nullptr: the six fields read "Invalid"
  };
  const CCase cases[] = {
      {LocatorFormatMaidenhead, "IO91JM", ""}, // "": what the record reads
      {LocatorFormatMaidenhead, "io91jm", ""},
      {LocatorFormatMaidenhead, "IO9", nullptr},
      {LocatorFormatGridReference, "SU521781", ""},
      {LocatorFormatGridReference, "ZZ", nullptr},
      {LocatorFormatDecimal, "51.5 N 1.25 W", "51.5000000 N   1.2500000 W"},
      {LocatorFormatDecimal, "51.5 S 1.25 E", "51.5000000 S   1.2500000 E"},
      {LocatorFormatDecimal, "-51.5 S 0 E", "51.5000000 N   0.0000000 E"},
      {LocatorFormatDecimal, "51.5 N 1.25 W EXTRA", "51.5000000 N   1.2500000 W"},
      {LocatorFormatDecimal, "95 N 0 E", nullptr},
      {LocatorFormatDecimal, "51", nullptr}, // longitude not supplied: not 0
      {LocatorFormatDecimal, "51.5 N 1.25E", nullptr},
      {LocatorFormatDms, "51 30 0 N 0 7 30 W", "51.5000000 N   0.1250000 W"},
      {LocatorFormatDms, "0 0 0 N 180 0 0 W", "0.0000000 N   180.0000000 W"},
      {LocatorFormatDms, "-1 30 0 N 0 0 0 E", "1.5000000 S   0.0000000 E"}, // whole angle
      {LocatorFormatDms, "51 30 N 0 7 30 W", nullptr},
      {LocatorFormatDms, "", nullptr},
  };
  CScratch scratch;
  CApp app(scratch);
  app.Window.Shown[EShown::Sites] = true;
  for (const CCase& c : cases)
  {
    app.Window.SetCaption(ECaption::ResultPanel, "Before");
    const std::string latLon = app.Convert(c.Format, c.Text);
    if (c.LatLon == nullptr)
      EXPECT_TRUE(app.AllInvalid()) << c.Text;
    else
    {
      const std::string want =
          *c.LatLon ? c.LatLon : CLocator(c.Text, c.Format).GetText(LocatorFormatDecimal);
      EXPECT_EQ(latLon, want) << c.Text;
      EXPECT_NE(app.Edit(EEdit::Maid8), "Invalid") << c.Text;
      EXPECT_EQ(app.Edit(EEdit::Height), "No Data") << c.Text; // no tiles here
    }
    EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Vorlane") << c.Text;
    EXPECT_FALSE(app.Window.IsShown(EShown::Sites)) << c.Text;
  }
}

TEST(BaseLocatorChange, WritesEveryGridAndLocatorField)
{
  CScratch scratch;
  CApp app(scratch);
  app.Convert(LocatorFormatDecimal, "51.5 N 1.25 W");
  EXPECT_EQ(app.Edit(EEdit::Maid8), "IO91JM00");
  EXPECT_EQ(app.Edit(EEdit::OS6), "SU521781");
  EXPECT_EQ(app.Edit(EEdit::Easting), "452157");
  EXPECT_EQ(app.Edit(EEdit::Northing), std::to_string(CLocator(51.5, -1.25).GetNorthing()));
  // Off the National Grid: no grid position, but the rest is valid.
  app.Convert(LocatorFormatDecimal, "10 S 100 E");
  EXPECT_EQ(app.Edit(EEdit::Easting), "0");
  EXPECT_EQ(app.Edit(EEdit::OS6), "Invalid");
  EXPECT_EQ(app.Edit(EEdit::Maid8), CLocator(-10, 100).GetTextAs(0, 8));
}

TEST(BaseLocatorChange, NoNotationChosenChangesOnlyTheSixFields)
{
  CScratch scratch;
  CApp app(scratch);
  app.Window.Shown[EShown::Sites] = true;
  app.Window.SetCaption(ECaption::ResultPanel, "Before");
  app.Convert(-1, "51.5 N 1.25 W");
  EXPECT_TRUE(app.AllInvalid());
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Before");
  EXPECT_TRUE(app.Window.IsShown(EShown::Sites));
}

TEST(SiteName, SelectedSiteGivesTheResultsAndCaption)
{
  CScratch scratch;
  CApp app(scratch);
  app.Logic->FormActivate();
  app.Window.Shown[EShown::Sites] = false;
  app.Window.ClickSite(-1); // nothing selected: the first site
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Alpha");
  EXPECT_EQ(app.Edit(EEdit::LatLonField), "51.5000000 N   0.0000000 E");
  EXPECT_TRUE(app.Window.IsShown(EShown::Sites));
  app.Window.ClickSite(2);
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Gamma");
  EXPECT_EQ(app.Edit(EEdit::Maid8).substr(0, 6), "IO91WM");
  app.Window.ClickSite(3); // out of range: named, but invalid
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Out of range");
  EXPECT_TRUE(app.AllInvalid());
  EXPECT_TRUE(app.Window.Messages.empty());
}

TEST(FORMATChange, WritesHomeInTheNewNotationAndRunsAgain)
{
  CScratch scratch;
  CApp app(scratch);
  app.Logic->FormActivate();
  app.Window.ChooseFormat(LocatorFormatMaidenhead);
  // The empty input was read as a locator first, then Home (site 0) written.
  EXPECT_EQ(app.Window.ChangeEvents, 1);
  EXPECT_EQ(app.Edit(EEdit::BaseLocator), "JO01AM");
  EXPECT_EQ(app.Edit(EEdit::Maid8).substr(0, 6), "JO01AM");
  EXPECT_FALSE(app.Window.IsShown(EShown::Sites));
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Vorlane");

  app.Window.ChooseFormat(LocatorFormatDecimal);
  EXPECT_EQ(app.Edit(EEdit::BaseLocator), "51.500000 N   0.000000 E");
  EXPECT_EQ(app.Edit(EEdit::LatLonField), "51.5000000 N   0.0000000 E");
  app.Window.ChooseFormat(LocatorFormatDms);
  EXPECT_EQ(app.Edit(EEdit::LatLonField), "51.5000000 N   0.0000000 E");

  // The site name again: the list comes back over the input, text untouched.
  const std::string before = app.Edit(EEdit::BaseLocator);
  app.Window.ChooseFormat(FormatSiteName);
  EXPECT_TRUE(app.Window.IsShown(EShown::Sites));
  EXPECT_EQ(app.Edit(EEdit::BaseLocator), before);
  EXPECT_EQ(app.Caption(ECaption::ResultPanel), "Alpha");

  app.Window.TypeIntoFormat();
  EXPECT_EQ(app.Edit(EEdit::BaseLocator), "Invalid");
  EXPECT_TRUE(app.AllInvalid());
}

TEST(FORMATChange, UnseededHomeStandsAtZeroZero)
{
  CScratch scratch;
  CApp app(scratch, "");
  app.Window.ChooseFormat(LocatorFormatMaidenhead);
  EXPECT_EQ(app.Edit(EEdit::BaseLocator), "JJ00AA");
  EXPECT_EQ(app.Edit(EEdit::LatLonField), CLocator("JJ00AA", 0).GetText(2));
}

TEST(Height, LookedUpAgainOnEveryRequestInTheChosenUnit)
{
  CScratch scratch;
  CApp app(scratch);
  app.Convert(LocatorFormatDecimal, "51.5 N 1.25 W");
  EXPECT_EQ(app.Edit(EEdit::Height), "No Data");
  scratch.WriteUniformTile(100); // a tile appearing is seen by the next request
  app.Logic->BaseLocatorChange();
  EXPECT_EQ(app.Edit(EEdit::Height), "100 m");
  app.Window.ClickUnit(false);
  EXPECT_EQ(app.Edit(EEdit::Height), "328 ft");
  scratch.WriteUniformTile(-9999);
  app.Window.ClickUnit(false);
  EXPECT_EQ(app.Edit(EEdit::Height), "Sea");
  app.Convert(LocatorFormatDecimal, "40 N 1.25 W"); // outside the tile
  EXPECT_EQ(app.Edit(EEdit::Height), "No Data");
}

TEST(Height, MalformedHeaderEndsTheRequestWithAMessage)
{
  CScratch scratch;
  CApp app(scratch);
  app.Window.Edits[EEdit::Height] = "earlier";
  scratch.WriteUniformTile(100, "NODATA twelve\n");
  app.Window.FormatIndex = LocatorFormatDecimal;
  app.Window.TypeBaseLocator("51.5 N 1.25 W"); // through the window's edge
  ASSERT_EQ(app.Window.Messages.size(), 1u);
  EXPECT_NE(app.Window.Messages[0].find("twelve"), std::string::npos) << app.Window.Messages[0];
  EXPECT_EQ(app.Edit(EEdit::LatLonField), "51.5000000 N   1.2500000 W");
  EXPECT_EQ(app.Edit(EEdit::Height), "earlier");
  EXPECT_THROW(app.Logic->BaseLocatorChange(), CTerrainHeaderError) << "only the edge catches";
  // The window goes on: the next request without the bad tile works.
  fs::remove(scratch.Path("UKMAP.HDR"));
  app.Window.TypeBaseLocator("52 N 1 W");
  EXPECT_EQ(app.Edit(EEdit::Height), "No Data");
  EXPECT_EQ(app.Window.Messages.size(), 1u);
}

// The Height field's tool tip says which tile gave the height; the folder is
// looked at afresh by every request, and a fine tile that cannot be used
// gives no box (it is passed over like a missing one).
TEST(Height, ToolTipNamesTheTileAndBadFineTilesGiveNoBox)
{
  CScratch scratch;
  CApp app(scratch);
  fs::copy_file(std::string(VORLANE_DATA_DIR) + "/N36W085.hgt.zip", scratch.Path("N36W085.hgt.zip"));
  scratch.Write("N37W085.hgt", "not elevation data");
  scratch.Write("broken.tif", "II*\0 not really a TIFF");
  scratch.WriteUniformTile(100);
  const std::string srtmPost = "36.6225 N 84.29 W"; // 565 m in the sample
  // Every tip also names the files passed over, whatever served.
  const std::string notUsed = "\nNot used: N37W085.hgt (GDAL cannot read it)"
                              "\nNot used: broken.tif (GDAL cannot read it)";
  struct
  {
    std::string Input;
    std::string Height;
    std::string ToolTip;
  } cases[] = {
    {srtmPost, "565 m", "Height above MSL from N36W085.hgt.zip" + notUsed},
    {"51.5 N 1.25 W", "100 m", "Height above MSL from GTOPO30 UKMAP" + notUsed},
    {"37.5 N 84.5 W", "No Data", HeightFromNoTile + notUsed},   // only the unreadable tile there
    {"95 N 1.25 W", "Invalid", HeightHint},           // no location
  };
  for (const auto& c : cases)
  {
    app.Convert(LocatorFormatDecimal, c.Input);
    EXPECT_EQ(app.Edit(EEdit::Height), c.Height) << c.Input;
    EXPECT_EQ(app.Window.ToolTips[EEdit::Height], c.ToolTip) << c.Input;
  }
  EXPECT_TRUE(app.Window.Messages.empty());

  // A tile removed between two keystrokes is no longer used, one put back is.
  fs::rename(scratch.Path("N36W085.hgt.zip"), scratch.Path("aside.zip"));
  app.Convert(LocatorFormatDecimal, srtmPost);
  EXPECT_EQ(app.Edit(EEdit::Height), "No Data");
  EXPECT_EQ(app.Window.ToolTips[EEdit::Height], HeightFromNoTile + notUsed);
  fs::rename(scratch.Path("aside.zip"), scratch.Path("N36W085.hgt.zip"));
  app.Logic->BaseLocatorChange();
  EXPECT_EQ(app.Edit(EEdit::Height), "565 m");
  EXPECT_EQ(app.Window.ToolTips[EEdit::Height], "Height above MSL from N36W085.hgt.zip" + notUsed);
  EXPECT_TRUE(app.Window.Messages.empty());
}

// A terrain folder that cannot be listed gives "No Data" everywhere; the
// Height field's tool tip says why rather than blaming the location.
TEST(Height, ToolTipSaysWhenTheTerrainFolderCannotBeListed)
{
  CScratch scratch;
  CApp app(scratch);
  scratch.WriteUniformTile(100);
  app.Convert(LocatorFormatDecimal, "51.5 N 1.25 W");
  EXPECT_EQ(app.Edit(EEdit::Height), "100 m");
  app.Objects->TerrainDirectory = scratch.Path("sites.dat");
  app.Logic->BaseLocatorChange();
  EXPECT_EQ(app.Edit(EEdit::Height), "No Data");
  EXPECT_EQ(app.Window.ToolTips[EEdit::Height],
            "Height above MSL: the terrain folder is not a folder (" + scratch.Path("sites.dat") + ")");
  EXPECT_TRUE(app.Window.Messages.empty());
  app.Objects->TerrainDirectory = scratch.Dir();
  app.Logic->BaseLocatorChange();
  EXPECT_EQ(app.Window.ToolTips[EEdit::Height], "Height above MSL from GTOPO30 UKMAP");
}

// A projected grid names its spacing in the tip; a grid that cannot be used
// is named with its reason; a folder full of bad files keeps the tip short.
TEST(Height, ToolTipNamesAProjectedGridAndEveryFilePassedOver)
{
  CScratch scratch;
  CApp app(scratch);
  const std::string header = "ncols 2\nnrows 2\nxllcorner 400000\nyllcorner 120000\ncellsize 50\n";
  const std::string prj =
    "PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\","
    "SPHEROID[\"Airy_1830\",6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\",-100000.0],"
    "PARAMETER[\"Central_Meridian\",-2.0],PARAMETER[\"Scale_Factor\",0.9996012717],"
    "PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]";
  scratch.Write("SU02.asc", header + "10 10\n10 10\n");
  scratch.Write("SU02.prj", prj);
  scratch.Write("lidar.asc", header + "1 2\n3 4\n");
  // National Grid 400050 120050: between the four posts.
  app.Convert(LocatorFormatDecimal, "50.97986 N 2.00066 W");
  EXPECT_EQ(app.Edit(EEdit::Height), "10 m");
  EXPECT_EQ(app.Window.ToolTips[EEdit::Height],
            "Height above MSL from SU02.asc (50 m)\n"
            "Not used: lidar.asc (no coordinate system (no .prj beside it))");

  for (int i = 0; i < 10; ++i)
    scratch.Write("bad" + std::to_string(i) + ".tif", "not a tiff");
  app.Logic->BaseLocatorChange();
  const std::string tip = app.Window.ToolTips[EEdit::Height];
  EXPECT_EQ(std::count(tip.begin(), tip.end(), '\n'), static_cast<long>(HeightNotUsedMaxLines) + 1);
  EXPECT_TRUE(tip.ends_with("\nNot used: 3 more")) << tip;
  EXPECT_TRUE(app.Window.Messages.empty());
}

TEST(Home, SetFromAValidLocationShowsHomeAndLaterRanges)
{
  CScratch scratch;
  scratch.WriteUniformTile(100);
  CApp app(scratch);
  app.Convert(LocatorFormatDecimal, "51.5 N 0 E");
  app.Logic->SetHomeClick();
  EXPECT_EQ(app.Objects->HomeSet, 1);
  EXPECT_EQ(app.Window.Lamp, ELamp::Lime);
  EXPECT_EQ(app.Caption(ECaption::HomeLatLon), "51.50000000 N   0.00000000 E");
  EXPECT_EQ(app.Caption(ECaption::HomeHeight), "100 m");
  for (EShown label : {EShown::LatLonLabel, EShown::HeightLabel, EShown::HomeLatLon,
                       EShown::HomeHeight})
    EXPECT_TRUE(app.Window.IsShown(label));
  // Range labels change only at the next request.
  EXPECT_FALSE(app.Window.IsShown(EShown::Range));
  EXPECT_EQ(app.Caption(ECaption::Range), "Range");

  app.Convert(LocatorFormatDecimal, "52.5 N 1 E");
  EXPECT_EQ(app.Caption(ECaption::Range), "Range 130.7 km");
  EXPECT_EQ(app.Caption(ECaption::Bearing), "Bearing 31.2 deg");
  EXPECT_EQ(app.Caption(ECaption::BackBearing), "Back 212.0 deg");
  for (EShown label : {EShown::Range, EShown::Bearing, EShown::BackBearing})
    EXPECT_TRUE(app.Window.IsShown(label));
  app.Window.ClickUnit(false);
  EXPECT_EQ(app.Caption(ECaption::Range), "Range 81.2 miles");
  EXPECT_EQ(app.Caption(ECaption::HomeHeight), "100 m"); // not converted

  // An invalid location leaves the range labels as they were.
  app.Convert(LocatorFormatDecimal, "95 N 0 E");
  EXPECT_TRUE(app.AllInvalid());
  EXPECT_EQ(app.Caption(ECaption::Range), "Range 81.2 miles");
  EXPECT_TRUE(app.Window.IsShown(EShown::Range));
}

TEST(Home, RangeAndBearingCases)
{
  struct CCase
  {
    const char* Home;
    const char* Here;
    const char* Range;
    const char* Bearing;
    const char* Back;
  };
  const CCase cases[] = {
      {"51.5 N 1.25 W", "51.5 N 1.25 W", "Range 0.0 km", "Bearing 0.0 deg", "Back 0.0 deg"},
      {"50 N 2 W", "50.8990 N 2 W", "Range 100.1 km", "Bearing 0.0 deg", "Back 180.0 deg"},
      {"0 N 0 E", "0 N 90 E", "Range 10018.8 km", "Bearing 90.0 deg", "Back 270.0 deg"},
      // Just west of due north: the bearing rounds to a full turn and reads 0.0.
      {"51.5 N 0 E", "52.5 N 0.0005 W", "Range 111.3 km", "Bearing 0.0 deg", "Back 180.0 deg"},
      {"52.5 N 0.0005 W", "51.5 N 0 E", "Range 111.3 km", "Bearing 180.0 deg", "Back 0.0 deg"},
  };
  for (const CCase& c : cases)
  {
    CScratch scratch;
    CApp app(scratch);
    app.SetHomeAt(c.Home);
    app.Convert(LocatorFormatDecimal, c.Here);
    EXPECT_EQ(app.Caption(ECaption::Range), c.Range) << c.Here;
    EXPECT_EQ(app.Caption(ECaption::Bearing), c.Bearing) << c.Here;
    EXPECT_EQ(app.Caption(ECaption::BackBearing), c.Back) << c.Here;
  }
}

TEST(Home, SetHomeWithoutAValidLocationChangesNothing)
{
  for (const bool homeSetBefore : {false, true})
  {
    CScratch scratch;
    CApp app(scratch);
    if (homeSetBefore)
    {
      app.SetHomeAt("51.5 N 0 E");
      app.Convert(LocatorFormatDecimal, "52.5 N 1 E");
    }
    const CPlainWindow before = app.Window;
    const bool homeSet = app.Objects->HomeSet;
    const double homeLatitude = app.Objects->HomeLocator.GetLatitude();

    app.Window.Edits[EEdit::LatLonField] = ""; // before any request
    app.Logic->SetHomeClick();
    app.Convert(LocatorFormatDecimal, "95 N 0 E"); // "Invalid" on screen
    app.Logic->SetHomeClick();

    EXPECT_EQ(app.Objects->HomeSet, homeSet);
    EXPECT_EQ(app.Objects->HomeLocator.GetLatitude(), homeLatitude);
    EXPECT_EQ(app.Window.Lamp, before.Lamp);
    for (ECaption label : {ECaption::HomeLatLon, ECaption::HomeHeight, ECaption::Range,
                           ECaption::Bearing, ECaption::BackBearing})
      EXPECT_EQ(app.Caption(label), before.GetCaption(label));
    for (EShown label : {EShown::LatLonLabel, EShown::HeightLabel, EShown::HomeLatLon,
                         EShown::HomeHeight, EShown::Range})
      EXPECT_EQ(app.Window.IsShown(label), before.IsShown(label));
    // A later valid location still shows ranges from the old Home, if any.
    app.Convert(LocatorFormatDecimal, "52.5 N 1 E");
    EXPECT_EQ(app.Window.IsShown(EShown::Range), homeSetBefore);
  }
}

TEST(Home, SeededHomeGivesNoRangeUntilSet)
{
  CScratch scratch;
  CApp app(scratch);
  app.Logic->FormActivate();
  app.Window.ClickSite(1);
  EXPECT_FALSE(app.Window.IsShown(EShown::Range));
  EXPECT_EQ(app.Window.Lamp, ELamp::InactiveCaption);
  app.Logic->SetHomeClick(); // Beta, as displayed
  app.Window.ClickSite(0);
  EXPECT_EQ(app.Caption(ECaption::Range), "Range 130.7 km");
  EXPECT_EQ(app.Caption(ECaption::Bearing), "Bearing 212.0 deg");
}

TEST(Menus, AboutIsModelessAndHelpOpensTheHelpFile)
{
  CScratch scratch;
  CApp app(scratch);
  CVorlaneLogic logic(app.Window, *app.Objects, "/opt/vorlane/vorlane.hlp");
  EXPECT_EQ(logic.GetHelpFile(), "/opt/vorlane/vorlane.hlp");
  logic.About1Click();
  logic.About1Click();
  EXPECT_TRUE(app.Window.IsShown(EShown::About));
  logic.CloseClick();
  EXPECT_FALSE(app.Window.IsShown(EShown::About));
  logic.About1Click();
  EXPECT_TRUE(app.Window.IsShown(EShown::About));
  logic.Help1Click();
  EXPECT_EQ(app.Window.HelpOpened, std::vector<std::string>{"vorlane.hlp"});
  EXPECT_EQ(logic.GetHelpFile(), "vorlane.hlp");
}

namespace
{
// Remembers what each request told it, as the decimal texts of the record.
struct CHeardRequests : CRequestListener
{
  void RequestDone(const CRecord& record, const CLocator* home) override
  {
    Locations.push_back(record.Valid
                            ? CLocator(record.Latitude, record.Longitude).GetText(LocatorFormatDecimal)
                            : "none");
    Homes.push_back(home ? CLocator(*home).GetText(LocatorFormatDecimal) : "none");
  }
  std::vector<std::string> Locations;
  std::vector<std::string> Homes;
};
} // namespace

TEST(Listeners, HearEveryRequestWithHomeOnlyOnceSet)
{
  CScratch scratch;
  CApp app(scratch);
  CHeardRequests heard;
  app.Logic->AddListener(heard);
  app.Convert(LocatorFormatDecimal, "51.5 N 1.25 W");
  const size_t first = heard.Locations.size();
  ASSERT_GE(first, 1u);
  EXPECT_EQ(heard.Locations.back(), "51.5000000 N   1.2500000 W");
  EXPECT_EQ(heard.Homes.back(), "none") << "seeded Home is not Home until set";

  app.Logic->SetHomeClick();
  app.Convert(LocatorFormatDecimal, "95 N 0 E");
  EXPECT_EQ(heard.Locations.back(), "none") << "an invalid location is told too";
  EXPECT_EQ(heard.Homes.back(), "51.5000000 N   1.2500000 W");

  // A malformed tile header ends the request, but only after the listeners.
  scratch.WriteUniformTile(100, "NODATA twelve\n");
  app.Window.TypeBaseLocator("52 N 1 W");
  ASSERT_EQ(app.Window.Messages.size(), 1u);
  EXPECT_EQ(heard.Locations.back(), "52.0000000 N   1.0000000 W");

  fs::remove(scratch.Path("UKMAP.HDR"));
  app.Logic->RemoveListener(heard);
  const size_t before = heard.Locations.size();
  app.Convert(LocatorFormatDecimal, "50 N 1 W");
  EXPECT_EQ(heard.Locations.size(), before);
}

// Windows beside the main one draw from Home, so a new Home reaches them at
// once, with the location still on screen, not at the next request.
TEST(Listeners, HearANewHomeAtOnce)
{
  CScratch scratch;
  CApp app(scratch);
  CHeardRequests heard;
  app.Logic->AddListener(heard);
  app.Convert(LocatorFormatDecimal, "51.5 N 1.25 W");
  const size_t requests = heard.Homes.size();

  app.Logic->SetHomeClick();
  ASSERT_EQ(heard.Homes.size(), requests + 1);
  EXPECT_EQ(heard.Homes.back(), "51.5000000 N   1.2500000 W");
  EXPECT_EQ(heard.Locations.back(), "51.5000000 N   1.2500000 W");

  // A second Home replaces the first at once too.
  app.Convert(LocatorFormatDecimal, "52 N 0 E");
  app.Logic->SetHomeClick();
  EXPECT_EQ(heard.Homes.back(), "52.0000000 N   0.0000000 E");

  // An invalid location sets no Home, and nobody is told of one.
  app.Convert(LocatorFormatDecimal, "95 N 0 E");
  const size_t before = heard.Homes.size();
  app.Logic->SetHomeClick();
  EXPECT_EQ(heard.Homes.size(), before);
  app.Logic->RemoveListener(heard);
}

// The rotator's path is worked out from the Home set now and the location
// on screen now, never from the Home panel's labels, which can be older.
TEST(PathFromHome, FollowsHomeAndLocationAsTheyAreNow)
{
  CScratch scratch;
  CApp app(scratch);
  CHomePath path;
  std::string why;
  app.Convert(LocatorFormatDecimal, "51.5 N 0 E");
  EXPECT_FALSE(app.Logic->PathFromHome(path, why));
  EXPECT_EQ(why, NoHomeReason) << "seeded Home is not Home until set";

  app.Logic->SetHomeClick();
  app.Convert(LocatorFormatDecimal, "52.5 N 1 E");
  ASSERT_TRUE(app.Logic->PathFromHome(path, why)) << why;
  EXPECT_EQ(FixedText(path.BearingDeg, 4, 1), "31.2");
  EXPECT_EQ(FixedText(path.BackBearingDeg, 4, 1), "212.0");
  EXPECT_EQ(app.Caption(ECaption::Bearing), "Bearing 31.2 deg");

  const struct
  {
    const char* Step;
    std::string Why;
  } cases[] = {
      {"Set as Home: the location is Home, the label still reads 31.2", AtHomeReason},
      {"an input that gives no location", NoLocationReason},
  };
  app.Logic->SetHomeClick();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Step);
    EXPECT_EQ(app.Caption(ECaption::Bearing), "Bearing 31.2 deg");
    EXPECT_FALSE(app.Logic->PathFromHome(path, why));
    EXPECT_EQ(why, c.Why);
    app.Convert(LocatorFormatDecimal, "95 N 0 E");
  }

  // Close to Home but not at it (a locator's centre read back through Home's text).
  app.Convert(LocatorFormatMaidenhead, "IO91WM");
  app.Logic->SetHomeClick();
  EXPECT_FALSE(app.Logic->PathFromHome(path, why));
  EXPECT_EQ(why, AtHomeReason);
  app.Convert(LocatorFormatMaidenhead, "JO01");
  ASSERT_TRUE(app.Logic->PathFromHome(path, why)) << why;
  EXPECT_GT(path.RangeKm, 70.0);
}
