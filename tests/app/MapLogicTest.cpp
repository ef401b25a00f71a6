// The Map window's logic without a display: what it keeps from requests,
// when it asks for a repaint or writes the read-out, how zoom and pan move
// the view, and how a picked position reaches the main window's input.
#include "app/MapLogic.h"
#include "app/VorlaneLogic.h"
#include "support/PlainWindow.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
class CFakeMapView : public CMapView
{
public:
  bool IsOnScreen() const override { return OnScreen; }
  void Repaint() override { ++Repaints; }
  void ShowReadOut(const CMapReadOut& readOut) override
  {
    Last = readOut;
    ++ReadOuts;
  }
  void FolderChanged(const std::string& folder) override { Folders.push_back(folder); }

  bool OnScreen = true;
  int Repaints = 0;
  int ReadOuts = 0;
  CMapReadOut Last;
  std::vector<std::string> Folders;
};

const char* const TwoSites = "Sites\n[London]\ndec=51.5074 N 0.1278 W\n[Paris]\ndec=48.8566 N 2.3522 E\n";

// A scratch folder with a site list, the plain main window, its logic and the map's.
struct CMapApp
{
  explicit CMapApp(const std::string& sites = TwoSites, std::string terrain = "")
  {
    Scratch.Write("sites.dat", sites);
    Objects = std::make_unique<CProcessObjects>(Scratch.Path("sites.dat"),
                                                terrain.empty() ? Scratch.Dir() : terrain);
    Logic = std::make_unique<CVorlaneLogic>(Window, *Objects);
    Window.Attach(Logic.get());
    Map = std::make_unique<CMapLogic>(View, *Objects);
    Logic->AddListener(*Map);
    Map->Resized(800, 600);
  }
  ~CMapApp() { Logic->RemoveListener(*Map); }
  void Type(int format, const std::string& text)
  {
    Window.ChooseFormat(format);
    Window.TypeBaseLocator(text);
  }

  CScratchFolder Scratch{"vorlane-map"};
  CPlainWindow Window;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<CVorlaneLogic> Logic;
  CFakeMapView View;
  std::unique_ptr<CMapLogic> Map;
};

double PixelDistance(const CMapViewport& view, const CMapLatLon& a, const CMapLatLon& b)
{
  const CMapPixel pa = view.PixelOf(a.Latitude, a.Longitude);
  const CMapPixel pb = view.PixelOf(b.Latitude, b.Longitude);
  return std::hypot(pa.X - pb.X, pa.Y - pb.Y);
}
} // namespace

TEST(MapLogic, HiddenItKeepsTheEndsAndDoesNoWork)
{
  CMapApp app;
  app.View.OnScreen = false;
  const int repaints = app.View.Repaints;
  const int readOuts = app.View.ReadOuts;
  app.Type(LocatorFormatDecimal, "51.5 N 0.12 W");
  EXPECT_EQ(app.View.Repaints, repaints);
  EXPECT_EQ(app.View.ReadOuts, readOuts);
  EXPECT_TRUE(app.View.Folders.empty());
  ASSERT_TRUE(app.Map->Scene().Location);
  EXPECT_NEAR(app.Map->Scene().Location->Latitude, 51.5, 1e-9);
  EXPECT_NEAR(app.Map->Scene().Location->Longitude, -0.12, 1e-9);
  EXPECT_FALSE(app.Map->Scene().Home);

  // Shown: centred on the location, the sites read, the folder seen once.
  app.View.OnScreen = true;
  app.Map->Shown();
  EXPECT_NEAR(app.Map->View().Centre().Latitude, 51.5, 1e-6);
  EXPECT_NEAR(app.Map->View().Centre().Longitude, -0.12, 1e-6);
  ASSERT_EQ(app.Map->Scene().Sites.size(), 2u);
  EXPECT_EQ(app.Map->Scene().Sites[1].Name, "Paris");
  EXPECT_NEAR(app.Map->Scene().Sites[1].Longitude, 2.3522, 1e-9);
  EXPECT_EQ(app.View.Folders.size(), 1u);
  EXPECT_GT(app.View.Repaints, repaints);
  EXPECT_GT(app.View.ReadOuts, 0);

  // Home set, then an input that reads as nothing: Home stays, the location goes.
  app.Logic->SetHomeClick();
  ASSERT_TRUE(app.Map->Scene().Home);
  EXPECT_NEAR(app.Map->Scene().Home->Latitude, 51.5, 1e-6);
  app.Window.TypeBaseLocator("nowhere");
  EXPECT_FALSE(app.Map->Scene().Location);
  EXPECT_TRUE(app.Map->Scene().Home);
}

TEST(MapLogic, OpensOnHomeWithoutALocationAndFollowsALocationOffTheMap)
{
  CMapApp app;
  app.View.OnScreen = false;
  app.Logic->SetHomeAt(48.8566, 2.3522);
  app.View.OnScreen = true;
  app.Map->Shown();
  EXPECT_NEAR(app.Map->View().Centre().Latitude, 48.8566, 1e-6);

  // A location on the map leaves the view alone; one off it brings the map there.
  const CMapLatLon onMap = app.Map->PositionAt({700.0, 100.0});
  app.Type(LocatorFormatDecimal, std::to_string(onMap.Latitude) + " " + std::to_string(onMap.Longitude));
  EXPECT_NEAR(app.Map->View().Centre().Latitude, 48.8566, 1e-6);
  app.Type(LocatorFormatMaidenhead, "JO65HP");
  const CMapLatLon centre = app.Map->View().Centre();
  EXPECT_NEAR(centre.Latitude, app.Map->Scene().Location->Latitude, 1e-6);
  EXPECT_NEAR(centre.Longitude, app.Map->Scene().Location->Longitude, 1e-6);

  // Centring on the location after a pan puts it back at the centre cross.
  app.Map->PanBy(300.0, -200.0);
  EXPECT_GT(PixelDistance(app.Map->View(), app.Map->View().Centre(), *app.Map->Scene().Location), 300.0);
  EXPECT_TRUE(app.Map->CentreOnLocation());
  EXPECT_LT(PixelDistance(app.Map->View(), app.Map->View().Centre(), *app.Map->Scene().Location), 1e-6);
  app.Window.TypeBaseLocator("nowhere");
  EXPECT_FALSE(app.Map->CentreOnLocation());
}

TEST(MapLogic, ZoomKeepsThePointUnderThePointerElseTheCentre)
{
  CMapApp app;
  app.Map->Shown();
  struct
  {
    bool PointerIn;
    int Steps;
  } cases[] = {{true, 1}, {true, -2}, {false, 1}, {false, -1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.PointerIn) + " " + std::to_string(c.Steps));
    const CMapPixel pointer{610.0, 95.0};
    if (c.PointerIn)
      app.Map->PointerAt(pointer.X, pointer.Y);
    else
      app.Map->PointerLeft();
    const CMapPixel aim = c.PointerIn ? pointer : CMapPixel{400.0, 300.0};
    const CMapLatLon before = app.Map->PositionAt(aim);
    const int zoom = app.Map->View().Zoom();
    app.Map->ZoomBy(c.Steps);
    EXPECT_EQ(app.Map->View().Zoom(), zoom + c.Steps);
    const CMapPixel after = app.Map->View().PixelOf(before.Latitude, before.Longitude);
    EXPECT_NEAR(after.X, aim.X, 1e-6);
    EXPECT_NEAR(after.Y, aim.Y, 1e-6);
  }
  // At the limit nothing moves and nothing is painted.
  app.Map->ZoomBy(MaxMapZoom);
  EXPECT_EQ(app.Map->View().Zoom(), MaxMapZoom);
  const int repaints = app.View.Repaints;
  app.Map->ZoomBy(1);
  EXPECT_EQ(app.View.Repaints, repaints);
}

TEST(MapLogic, ArrowStepsPanAnEighthOfTheWindow)
{
  CMapApp app;
  app.Map->Shown();
  const CMapPixel start = app.Map->View().CentreWorldPixel();
  app.Map->PanStep(1, 0);
  app.Map->PanStep(0, -1);
  app.Map->PanStep(0, -1);
  const CMapPixel end = app.Map->View().CentreWorldPixel();
  EXPECT_DOUBLE_EQ(end.X - start.X, 100.0);
  EXPECT_DOUBLE_EQ(end.Y - start.Y, -150.0);
}

TEST(MapLogic, ReadOutIsThePositionUnderThePointerElseTheCentre)
{
  CMapApp app(TwoSites, VORLANE_DATA_DIR);
  app.Map->Shown();
  CConversionOptions options;
  options.TerrainReading = ETerrainReading::PerRequest;
  options.TerrainDirectory = VORLANE_DATA_DIR;
  CConversion conversion(options, {EField::Decimal, EField::Maidenhead, EField::Ngr, EField::Height});
  const auto expect = [&](const CMapPixel& pixel) {
    const CMapLatLon at = app.Map->PositionAt(pixel);
    CLocator location(at.Latitude, at.Longitude);
    CRecord record;
    conversion.Describe(location, record);
    conversion.LookUpHeight(record);
    EXPECT_EQ(app.View.Last.LatLon, record.Decimal);
    EXPECT_EQ(app.View.Last.Locator, record.Maidenhead);
    EXPECT_EQ(app.View.Last.GridReference, record.Ngr);
    EXPECT_EQ(app.View.Last.Height, record.Height);
    return record;
  };
  // Over London (on the grid), then over the demo tile's land, then away.
  app.Type(LocatorFormatDecimal, "51.5074 N 0.1278 W");
  app.Map->CentreOnLocation();
  app.Map->PointerAt(401.0, 300.0);
  EXPECT_NE(expect({401.0, 300.0}).Ngr, "Invalid");
  app.Type(LocatorFormatDecimal, "49.7 N 125.3 W");
  app.Map->CentreOnLocation();
  app.Map->PointerAt(400.0, 300.0);
  const CRecord island = expect({400.0, 300.0});
  EXPECT_TRUE(island.HasHeight) << island.Height;
  EXPECT_EQ(app.View.Last.GridReference, "Invalid");
  app.Map->PointerLeft();
  app.Map->PanStep(-1, 1);
  expect({400.0, 300.0});
}

TEST(MapLogic, SitesAndTerrainFolderAreReadAgainWhenTheyChange)
{
  CMapApp app;
  app.Map->Shown();
  ASSERT_EQ(app.Map->Scene().Sites.size(), 2u);
  app.Scratch.Write("sites.dat", std::string(TwoSites) + "[Rome]\ndec=41.9 N 12.5 E\n");
  app.Logic->SitesAdded();
  app.Type(LocatorFormatMaidenhead, "JN61");
  ASSERT_EQ(app.Map->Scene().Sites.size(), 3u);
  EXPECT_EQ(app.Map->Scene().Sites[2].Name, "Rome");

  // Only a tile (or an MBTiles file) coming makes the sources afresh.
  ASSERT_EQ(app.View.Folders.size(), 1u);
  app.Scratch.Write("notes.txt", "not a tile");
  app.Type(LocatorFormatMaidenhead, "JN62");
  EXPECT_EQ(app.View.Folders.size(), 1u);
  app.Scratch.Write("N41E012.hgt", std::string(2 * 1201 * 1201, '\0'));
  app.Type(LocatorFormatMaidenhead, "JN63");
  EXPECT_EQ(app.View.Folders.size(), 2u);
  app.Scratch.Write("tiles.mbtiles", "x");
  app.Type(LocatorFormatMaidenhead, "JN64");
  EXPECT_EQ(app.View.Folders.size(), 3u);
  EXPECT_EQ(app.View.Folders.back(), app.Scratch.Dir());
}

TEST(MapLogic, BearingFromHomeForTheRotator)
{
  CMapApp app;
  app.Map->Shown();
  double bearing = -1.0;
  std::string why;
  EXPECT_FALSE(app.Map->BearingFromHome({48.8566, 2.3522}, bearing, why));
  EXPECT_EQ(why, NoHomeReason);
  app.Logic->SetHomeAt(51.5074, -0.1278);
  // London to Paris: the initial great-circle course is 148.1 degrees.
  ASSERT_TRUE(app.Map->BearingFromHome({48.8566, 2.3522}, bearing, why)) << why;
  EXPECT_NEAR(bearing, 148.1, 0.1);
  EXPECT_FALSE(app.Map->BearingFromHome({51.5074, -0.1278}, bearing, why));
  EXPECT_EQ(why, AtHomeReason);
}

TEST(MapLogic, PickedPrecisionResolvesThePixel)
{
  struct
  {
    int Format;
    double ResolutionM;
    int Precision;
  } cases[] = {
      {LocatorFormatMaidenhead, 5000.0, 6},  {LocatorFormatMaidenhead, 1000.0, 8},
      {LocatorFormatMaidenhead, 100.0, 10},  {LocatorFormatMaidenhead, 0.5, 12},
      {LocatorFormatGridReference, 2000.0, 6}, {LocatorFormatGridReference, 100.0, 6},
      {LocatorFormatGridReference, 50.0, 8}, {LocatorFormatGridReference, 0.3, 10},
      {LocatorFormatDecimal, 1000.0, 6},     {LocatorFormatDecimal, 0.05, 7},
      {LocatorFormatDms, 1.0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PickedInputPrecision(c.Format, c.ResolutionM), c.Precision)
        << c.Format << " " << c.ResolutionM;
}

TEST(MapLogic, APickedPositionIsTypedInTheChosenNotation)
{
  CMapApp app;
  app.Map->Shown();
  app.Logic->FormActivate();
  // Each notation's text reads back within one pixel of the point picked,
  // at a coarse and at a fine zoom.
  for (const int zoom : {6, 16})
    for (const int format : {LocatorFormatMaidenhead, LocatorFormatGridReference, LocatorFormatDecimal})
    {
      SCOPED_TRACE(std::to_string(zoom) + " " + std::to_string(format));
      app.Type(LocatorFormatDecimal, "51.5074 N 0.1278 W");
      app.Map->CentreOnLocation();
      app.Map->ZoomBy(zoom - app.Map->View().Zoom());
      app.Window.ChooseFormat(format);
      const CMapPixel click{431.0, 262.0}; // over Essex at zoom 6
      const CMapLatLon at = app.Map->PositionAt(click);
      app.Logic->TypeLocation(at.Latitude, at.Longitude, MapMetresPerPixel(at.Latitude, zoom));
      EXPECT_EQ(app.Window.GetFormatIndex(), format);
      // The request ran: the location is the text's, and the map heard of it.
      ASSERT_TRUE(app.Map->Scene().Location) << app.Window.GetEditText(EEdit::BaseLocator);
      const CLocator typed = ReadNotation(app.Window.GetEditText(EEdit::BaseLocator), ELocatorFormat(format));
      ASSERT_TRUE(typed.IsValid()) << app.Window.GetEditText(EEdit::BaseLocator);
      EXPECT_NEAR(typed.GetLatitude(), app.Map->Scene().Location->Latitude, 1e-9);
      const CMapPixel back = app.Map->View().PixelOf(typed.GetLatitude(), typed.GetLongitude());
      EXPECT_LE(std::fabs(back.X - click.X), 1.0) << app.Window.GetEditText(EEdit::BaseLocator);
      EXPECT_LE(std::fabs(back.Y - click.Y), 1.0) << app.Window.GetEditText(EEdit::BaseLocator);
    }

  // With the site list chosen, decimal degrees take its place.
  app.Window.ChooseFormat(FormatSiteName);
  app.Window.ClickSite(1);
  app.Logic->TypeLocation(45.25, 7.5, 10.0);
  EXPECT_EQ(app.Window.GetFormatIndex(), LocatorFormatDecimal);
  EXPECT_FALSE(app.Window.IsShown(EShown::Sites));
  ASSERT_TRUE(app.Map->Scene().Location);
  EXPECT_NEAR(app.Map->Scene().Location->Latitude, 45.25, 1e-6);
  EXPECT_NEAR(app.Map->Scene().Location->Longitude, 7.5, 1e-6);

  // The same position again still runs the request.
  app.Window.TypeBaseLocator("nowhere");
  app.Logic->TypeLocation(45.25, 7.5, 10.0);
  const std::string text = app.Window.GetEditText(EEdit::BaseLocator);
  app.Map->PanBy(5000.0, 0.0);
  app.Logic->TypeLocation(45.25, 7.5, 10.0);
  EXPECT_EQ(app.Window.GetEditText(EEdit::BaseLocator), text);
  EXPECT_NEAR(app.Map->View().Centre().Longitude, 7.5, 1e-6);
}

TEST(MapLogic, TileAddressesAndLayerSettings)
{
  struct
  {
    const char* Address;
    bool Good;
  } addresses[] = {
      {"", true},
      {"https://tile.example.org/{z}/{x}/{y}.png", true},
      {"http://127.0.0.1:8080/t?z={z}&x={x}&y={y}", true},
      {"ftp://tile.example.org/{z}/{x}/{y}.png", false},
      {"file:///home/me/{z}/{x}/{y}.png", false},
      {"https://tile.example.org/{z}/{x}.png", false},
      {"https:///{z}/{x}/{y}.png", false},
      {"https://tile.example.org/{z}/{x}/{y}.png extra", false},
      {"tile.example.org/{z}/{x}/{y}.png", false},
      {"https://{s}.tile.example.org/{z}/{x}/{y}.png", false}, // the source fills no other field
      {"https://user:secret@tile.example.org/{z}/{x}/{y}.png", false}, // a password sent in the clear
  };
  for (const auto& a : addresses)
  {
    std::string reason;
    EXPECT_EQ(CheckMapTileTemplate(a.Address, reason), a.Good) << a.Address;
    EXPECT_EQ(reason.empty(), a.Good) << a.Address << ": " << reason;
  }

  CMapLayers some;
  some.Set(EMapLayer::Maidenhead, true);
  some.Set(EMapLayer::LongPath, true);
  for (const CMapLayers& layers : {some, CMapLayers(), CMapLayers::AtStart()})
    EXPECT_EQ(MapLayersFromSetting(MapLayersSetting(layers)), layers) << MapLayersSetting(layers);
  EXPECT_EQ(MapLayersFromSetting("land,bogus"), CMapLayers::AtStart());
  EXPECT_EQ(MapLayersFromSetting(""), CMapLayers::AtStart());
}
