// The Path Profile window's logic against the plain main window and the
// plain profile view: what is drawn or refused, and when, over the demo tile
// in data/ and small tile folders made here.
#include "ProfileSites.h"
#include "app/ProfileLogic.h"
#include "app/VorlaneLogic.h"
#include "locator/LocatorConstants.h"
#include "support/PlainProfileView.h"
#include "support/PlainWindow.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileFixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace
{

std::string Fixed(double value, int decimals)
{
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, end);
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// The main window and the profile window, plain, wired as the program wires
// them, over the summits and the demo tile.
struct CProfileApp
{
  CProfileApp()
  {
    Sites.Write("sites.dat", ProfileSummits);
    Objects = std::make_unique<CProcessObjects>(Sites.Path("sites.dat"), VORLANE_DATA_DIR);
    Main = std::make_unique<CVorlaneLogic>(Window, *Objects);
    Window.Attach(Main.get());
    Profile = std::make_unique<CProfileLogic>(View, Window, *Objects);
    View.Attach(Profile.get());
    Main->AddListener(*Profile);
    Main->FormActivate();
  }
  ~CProfileApp() { Main->RemoveListener(*Profile); }

  // Home on the first summit, the location on the second, the window open.
  void OpenOverTheStrait()
  {
    Window.ClickSite(0);
    Main->SetHomeClick();
    Window.ClickSite(1);
    View.Open();
  }

  // Typing text into the field is refused with words, nothing drawn; the
  // text it held before draws again.
  void TypeRefused(EProfileEdit field, const std::string& text, const std::string& words)
  {
    SCOPED_TRACE(text);
    const std::string good = View.GetEditText(field);
    View.Type(field, text);
    EXPECT_TRUE(View.IsMarked(field));
    EXPECT_FALSE(View.HasProfile);
    EXPECT_EQ(View.Words, words);
    EXPECT_TRUE(View.Verdict.empty()) << View.Verdict;
    View.Type(field, good);
    EXPECT_FALSE(View.IsMarked(field));
    EXPECT_TRUE(View.HasProfile) << View.Words;
  }

  CScratchFolder Sites;
  std::unique_ptr<CProcessObjects> Objects;
  CPlainWindow Window;
  std::unique_ptr<CVorlaneLogic> Main;
  CPlainProfileView View;
  std::unique_ptr<CProfileLogic> Profile;
};

// The profile logic alone over a folder, fed requests by the test.
struct CLoneProfile
{
  explicit CLoneProfile(const std::string& terrainFolder)
    : Objects(terrainFolder + "/no-sites.dat", terrainFolder), Logic(View, Units, Objects)
  {
    View.Attach(&Logic);
  }
  CProcessObjects Objects;
  CPlainWindow Units;
  CPlainProfileView View;
  CProfileLogic Logic;
};

// A GTOPO30 tile over 51-53 N, 1 W-1 E, every post at one height.
void WriteFlatTile(const CTileFolder& folder, int height)
{
  folder.Remove("UKMAP.HDR");
  folder.Remove("UKMAP.DEM");
  folder.WriteTile("UKMAP", 53.0, -1.0, 0.025,
                   std::vector<std::vector<int>>(81, std::vector<int>(81, height)));
}

std::set<int> Heights(const CProfile& profile)
{
  std::set<int> heights;
  for (const CProfileSample& s : profile.Samples)
    heights.insert(s.TerrainM);
  return heights;
}
} // namespace

TEST(ProfileLogic, DrawsTheLibrarysProfileAndSaysItsVerdict)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  ASSERT_TRUE(app.View.HasProfile) << app.View.Words;
  const CProfile& shown = app.View.Drawn;

  // The same profile as the library gives for Home and the location.
  CTerrainSources terrain(VORLANE_DATA_DIR, ETerrainReading::Cached);
  CProfile expected;
  CProfileOptionError error;
  ASSERT_TRUE(ComputeProfile(app.Objects->HomeLocator, CLocator(49.9186, -122.95), {}, terrain,
                             expected, error));
  EXPECT_EQ(shown.Samples.size(), expected.Samples.size());
  EXPECT_EQ(shown.Verdict, EProfileVerdict::FresnelObstructed);
  EXPECT_EQ(shown.Worst, expected.Worst);
  EXPECT_FALSE(shown.Incomplete);
  // The range the main window shows is the profile's length.
  EXPECT_TRUE(Contains(app.Window.GetCaption(ECaption::Range), Fixed(shown.LengthKm, 1)))
      << app.Window.GetCaption(ECaption::Range);
  const CProfileSample& worst = expected.Samples[static_cast<std::size_t>(expected.Worst)];
  EXPECT_EQ(app.View.Verdict, "Fresnel obstructed from Home to Coast Mountains summit: "
                              "the worst clearance is " +
                                  std::to_string(std::lround(worst.ClearanceM)) + " m at " +
                                  Fixed(worst.DistanceKm, 1) + " km, " +
                                  Fixed(worst.ClearanceShare, 2) +
                                  " of the first Fresnel radius (0.6 needed). Path " +
                                  Fixed(expected.LengthKm, 1) + " km.");
  EXPECT_FALSE(app.View.Imperial);
}

TEST(ProfileLogic, FollowsEveryRequestAndTheUnitButtons)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  const double across = app.View.Drawn.LengthKm;
  app.Window.ClickSite(2);
  EXPECT_NE(app.View.Drawn.LengthKm, across);
  EXPECT_TRUE(Contains(app.View.Verdict, " km")) << app.View.Verdict;
  app.Window.ClickUnit(false);
  EXPECT_TRUE(Contains(app.View.Verdict, " miles") && Contains(app.View.Verdict, " ft"))
      << app.View.Verdict;
  EXPECT_TRUE(app.View.Imperial);
  app.Window.ClickUnit(true);

  // Typing in the main window: a location that does not read, then one that does.
  app.Window.FormatIndex = LocatorFormatDecimal;
  app.Window.TypeBaseLocator("ZZ");
  EXPECT_FALSE(app.View.HasProfile);
  EXPECT_TRUE(Contains(app.View.Words, "invalid")) << app.View.Words;
  EXPECT_TRUE(app.View.Verdict.empty());
  app.Window.TypeBaseLocator("49.5 N 123.5 W");
  EXPECT_TRUE(app.View.HasProfile);
}

TEST(ProfileLogic, SaysSoWithoutHome)
{
  CProfileApp app;
  app.Window.ClickSite(1);
  app.View.Open();
  EXPECT_FALSE(app.View.HasProfile);
  EXPECT_TRUE(Contains(app.View.Words, "Home is not set")) << app.View.Words;
}

TEST(ProfileLogic, HomeItselfIsOneClearSample)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  app.Window.ClickSite(0);
  ASSERT_TRUE(app.View.HasProfile);
  EXPECT_EQ(app.View.Drawn.Samples.size(), std::size_t{1});
  EXPECT_EQ(app.View.Verdict, "Clear from Home to Vancouver Island summit: the worst clearance "
                              "is 10 m at 0.0 km. Path 0.0 km.");
}

TEST(ProfileLogic, FieldsThatAreNotPositiveNumbersAreMarked)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  const struct
  {
    EProfileEdit Field;
    const char* Text;
    const char* Words;
  } cases[] = {
      {EProfileEdit::Frequency, "0", "The frequency must be a positive number."},
      {EProfileEdit::Frequency, "nan", "The frequency must be a positive number."},
      {EProfileEdit::EarthFactor, "-1", "k must be a positive number."},
      {EProfileEdit::EarthFactor, "4/0", "k must be a positive number."},
      {EProfileEdit::HomeAntenna, "", "Home's antenna height must be a positive number."},
      {EProfileEdit::OtherAntenna, "ten", "The other antenna height must be a positive number."},
  };
  for (const auto& c : cases)
    app.TypeRefused(c.Field, c.Text, c.Words);
  // Every bad field is marked; the words name the first.
  app.View.Type(EProfileEdit::EarthFactor, "0");
  app.View.Type(EProfileEdit::OtherAntenna, "-5");
  EXPECT_TRUE(app.View.IsMarked(EProfileEdit::OtherAntenna));
  EXPECT_TRUE(app.View.IsMarked(EProfileEdit::EarthFactor));
  EXPECT_FALSE(app.View.IsMarked(EProfileEdit::Frequency));
  EXPECT_EQ(app.View.Words, "The other antenna height must be a positive number.");
  app.View.Type(EProfileEdit::EarthFactor, "4/3");
  app.View.Type(EProfileEdit::OtherAntenna, "10");

  // New values take effect at once: 10 GHz, 100 m masts clear the strait.
  app.View.Type(EProfileEdit::HomeAntenna, "100");
  app.View.Type(EProfileEdit::OtherAntenna, "100");
  app.View.Type(EProfileEdit::Frequency, "10000");
  EXPECT_EQ(app.View.Drawn.Verdict, EProfileVerdict::Clear);
  EXPECT_EQ(app.View.Drawn.Options.HomeAntennaM, 100);
  EXPECT_EQ(app.View.Verdict.rfind("Clear from Home to ", 0), 0u) << app.View.Verdict;
}

// Which refusal wins when several hold: the fields, then no request, no
// Home, an invalid location. A refusal clears the verdict line.
TEST(ProfileLogic, RefusalsInOrder)
{
  CScratchFolder empty;
  const CLocator home(52, 0);
  const CLocator there(52.1, 0);
  const CLocator nowhere;
  const std::string badFrequency = "The frequency must be a positive number.";
  const struct
  {
    bool Request;
    std::optional<CLocator> Home;
    CLocator Location;
    const char* Frequency;
    std::string Words; // empty: a profile is drawn
  } cases[] = {
      {false, std::nullopt, nowhere, "144", NoLocationWords},
      {false, std::nullopt, nowhere, "0", badFrequency},
      {true, std::nullopt, there, "144", NoHomeWords},
      {true, std::nullopt, nowhere, "144", NoHomeWords},
      {true, std::nullopt, nowhere, "0", badFrequency},
      {true, home, nowhere, "144", InvalidLocationWords},
      {true, home, nowhere, "x", badFrequency},
      {true, home, there, "0", badFrequency},
      {true, home, there, "144", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.Frequency) + " -> " + c.Words);
    CLoneProfile profile(empty.Dir());
    profile.View.Edits[EProfileEdit::Frequency] = c.Frequency;
    profile.View.Verdict = "stale";
    profile.View.OnScreen = true;
    if (c.Request)
      profile.Logic.Follow(c.Location, c.Home);
    else
      profile.Logic.Recompute();
    EXPECT_EQ(profile.View.HasProfile, c.Words.empty());
    EXPECT_EQ(profile.View.Words, c.Words);
    if (!c.Words.empty())
    {
      EXPECT_EQ(profile.View.Verdict, "");
    }
  }
}

// Nothing is computed for a hidden window; showing it computes the last request.
TEST(ProfileLogic, HiddenWindowWaitsForShowing)
{
  CScratchFolder empty;
  CLoneProfile profile(empty.Dir());
  profile.Logic.Follow(CLocator(52.1, 0), CLocator(52, 0));
  profile.Logic.Follow(CLocator(52.2, 0), CLocator(52, 0));
  EXPECT_EQ(profile.View.Draws, 0);
  profile.View.Open();
  EXPECT_EQ(profile.View.Draws, 1);
  EXPECT_NEAR(profile.View.Drawn.Samples.back().Latitude, 52.2, 1e-12);
  EXPECT_TRUE(profile.View.Drawn.Incomplete) << "no tiles at all";
  EXPECT_TRUE(Contains(profile.View.Verdict, " Incomplete: ")) << profile.View.Verdict;
}

// The tiles read stay with the reader while the process's terrain folder
// stays and holds the same files; a changed folder, another folder, or a
// header that did not read, gets a new reader.
TEST(ProfileLogic, TerrainReaderKeptWhileTheFolderStays)
{
  CTileFolder first;
  CTileFolder second;
  WriteFlatTile(first, 100);
  WriteFlatTile(second, 300);
  CLoneProfile profile(first.Dir());
  profile.View.Open();
  profile.Logic.Follow(CLocator(52.5, 0.5), CLocator(52, 0));
  ASSERT_TRUE(profile.View.HasProfile) << profile.View.Words;
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{100});

  // Replaced on disk: the folder changed, so it is read again.
  WriteFlatTile(first, 200);
  profile.Logic.Recompute();
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{200});

  profile.Objects.TerrainDirectory = second.Dir();
  profile.Logic.Recompute();
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{300});
  profile.Objects.TerrainDirectory = first.Dir();
  profile.Logic.Recompute();
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{200});

  // A header that does not read is shown as words, and is read again once mended.
  profile.Objects.TerrainDirectory = second.Dir();
  second.Write("UKMAP.HDR", "NODATA twelve\n");
  profile.Logic.Recompute();
  EXPECT_FALSE(profile.View.HasProfile);
  EXPECT_TRUE(Contains(profile.View.Words, "twelve")) << profile.View.Words;
  EXPECT_TRUE(profile.View.Verdict.empty());
  WriteFlatTile(second, 400);
  profile.Logic.Recompute();
  ASSERT_TRUE(profile.View.HasProfile) << profile.View.Words;
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{400});
}

// Tiles added or removed while the program runs count at the next profile,
// as they do in the main window at the next request.
TEST(ProfileLogic, TilesAddedOrRemovedCountAtTheNextProfile)
{
  CTileFolder folder;
  CLoneProfile profile(folder.Dir());
  profile.View.Open();
  profile.Logic.Follow(CLocator(52.5, 0.5), CLocator(52, 0));
  ASSERT_TRUE(profile.View.HasProfile) << profile.View.Words;
  EXPECT_TRUE(profile.View.Drawn.Incomplete) << "no tiles yet";

  WriteFlatTile(folder, 100);
  profile.Logic.Recompute();
  EXPECT_FALSE(profile.View.Drawn.Incomplete);
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{100});

  // A finer tile over the whole path (3 arc-second SRTM, every post 250 m).
  constexpr std::size_t Posts = 1201;
  std::vector<unsigned char> flat(Posts * Posts * 2);
  for (std::size_t i = 0; i < flat.size(); i += 2)
    flat[i + 1] = 250;
  folder.WriteBytes("N52E000.hgt", flat);
  profile.Logic.Recompute();
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{250});

  folder.Remove("N52E000.hgt");
  profile.Logic.Recompute();
  EXPECT_EQ(Heights(profile.View.Drawn), std::set<int>{100});

  folder.Remove("UKMAP.HDR");
  folder.Remove("UKMAP.DEM");
  profile.Logic.Recompute();
  EXPECT_TRUE(profile.View.Drawn.Incomplete) << "the tile is gone";
  EXPECT_TRUE(Contains(profile.View.Verdict, " Incomplete: ")) << profile.View.Verdict;
}

TEST(ProfileLogic, VerdictSentenceInEitherUnits)
{
  CProfile profile;
  profile.Samples.resize(3);
  profile.Worst = 1;
  profile.LengthKm = 12.34;
  profile.Verdict = EProfileVerdict::Blocked;
  profile.Incomplete = true;
  profile.Samples[1].DistanceKm = 5.0;
  profile.Samples[1].ClearanceM = -7.4;
  profile.Samples[1].ClearanceShare = -0.25;
  const std::string incomplete =
      " Incomplete: some points have no terrain height and are drawn at sea level.";
  EXPECT_EQ(ProfileVerdictSentence(profile, "IO91WM", false),
            "Blocked from Home to IO91WM: the terrain rises 7 m above the line of sight at 5.0 km, "
            "-0.25 of the first Fresnel radius (0.6 needed). Path 12.3 km." + incomplete);
  EXPECT_EQ(ProfileVerdictSentence(profile, "IO91WM", true),
            "Blocked from Home to IO91WM: the terrain rises 24 ft above the line of sight at 3.1 "
            "miles, -0.25 of the first Fresnel radius (0.6 needed). Path 7.7 miles." + incomplete);
  profile.Verdict = EProfileVerdict::FresnelObstructed;
  profile.Incomplete = false;
  profile.Samples[1].ClearanceM = 3.0;
  profile.Samples[1].ClearanceShare = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ProfileVerdictSentence(profile, "", false),
            "Fresnel obstructed from Home to the location: the worst clearance is 3 m at 5.0 km. "
            "Path 12.3 km.");
  // A long name is cut, on a character's boundary, to keep the line short.
  const std::string cut =
      ProfileVerdictSentence(profile, "Ümlaut " + std::string(100, 'x') + " end", false);
  EXPECT_EQ(cut.rfind("Fresnel obstructed from Home to Ümlaut xxx", 0), 0u) << cut;
  EXPECT_EQ(cut.find(" end"), std::string::npos) << cut;
  EXPECT_NE(cut.find("...: the worst clearance is 3 m"), std::string::npos) << cut;
  EXPECT_LT(cut.size(), 140u) << cut;
}

TEST(ProfileLogic, ReadOutOfOneSample)
{
  const double none = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    double Km;
    bool HasHeight;
    bool Sea;
    int TerrainM;
    double ClearanceM;
    double Share;
    bool Imperial;
    const char* Text;
  } cases[] = {
      {12.3456, true, false, 305, 41.2, 0.523, false,
       "12.35 km: ground 305 m, clearance 41 m (0.52 of the Fresnel radius)"},
      {12.3456, true, false, 305, 41.2, 0.523, true,
       "7.67 mi: ground 1001 ft, clearance 135 ft (0.52 of the Fresnel radius)"},
      {0, true, true, 0, 8, none, false, "0.00 km: ground sea, clearance 8 m"},
      {3, false, false, 0, -2, -0.1, false,
       "3.00 km: ground no height, clearance -2 m (-0.10 of the Fresnel radius)"},
  };
  for (const auto& c : cases)
  {
    CProfileSample sample;
    sample.DistanceKm = c.Km;
    sample.HasHeight = c.HasHeight;
    sample.Sea = c.Sea;
    sample.TerrainM = c.TerrainM;
    sample.ClearanceM = c.ClearanceM;
    sample.ClearanceShare = c.Share;
    EXPECT_EQ(ProfileReadOut(sample, c.Imperial), c.Text);
  }
}

// The window refuses the values the command line refuses, with the same
// reason: the range, in the unit of the field.
TEST(ProfileLogic, ValuesOutsideTheirRangesAreRefusedWithTheRange)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  const struct
  {
    EProfileEdit Field;
    const char* Text;
    bool Imperial;
    const char* Words;
  } cases[] = {
      {EProfileEdit::HomeAntenna, "1e308", false,
       "Home's antenna height must be above 0 and at most 10000 metres."},
      {EProfileEdit::OtherAntenna, "10000.5", false,
       "The other antenna height must be above 0 and at most 10000 metres."},
      {EProfileEdit::OtherAntenna, "40000", true,
       "The other antenna height must be above 0 and at most 32808 feet."},
      {EProfileEdit::EarthFactor, "1e-320", false, "k must be from 0.1 to 100."},
      {EProfileEdit::EarthFactor, "101", true, "k must be from 0.1 to 100."},
      {EProfileEdit::Frequency, "1e-320", false, "The frequency must be from 1 to 300000 MHz."},
      {EProfileEdit::Frequency, "1e6", false, "The frequency must be from 1 to 300000 MHz."},
  };
  for (const auto& c : cases)
  {
    app.Window.ClickUnit(!c.Imperial);
    app.TypeRefused(c.Field, c.Text, c.Words);
  }
  app.Window.ClickUnit(true);

  // The extremes allowed draw finite figures, and a verdict of ordinary length.
  app.View.Type(EProfileEdit::HomeAntenna, "10000");
  app.View.Type(EProfileEdit::EarthFactor, "0.1");
  app.View.Type(EProfileEdit::Frequency, "1");
  ASSERT_TRUE(app.View.HasProfile) << app.View.Words;
  for (const CProfileSample& s : app.View.Drawn.Samples)
    ASSERT_TRUE(std::isfinite(s.ClearanceM) && std::isfinite(s.BulgeM) &&
                std::isfinite(s.FresnelM) && std::isfinite(s.SightM));
  EXPECT_LT(app.View.Verdict.size(), 200u) << app.View.Verdict;
}

// With the imperial button the antenna heights are typed and shown in feet,
// and kept in metres: switching converts what the fields hold.
TEST(ProfileLogic, AntennaHeightsInFeetWithTheImperialButton)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  EXPECT_FALSE(app.View.HeightsInFeet);
  app.Window.ClickUnit(false);
  EXPECT_TRUE(app.View.HeightsInFeet);
  EXPECT_EQ(app.View.GetEditText(EProfileEdit::HomeAntenna), "32.81");
  EXPECT_EQ(app.View.GetEditText(EProfileEdit::OtherAntenna), "32.81");
  EXPECT_EQ(app.View.GetEditText(EProfileEdit::Frequency), "144") << "not a height";
  EXPECT_NEAR(app.View.Drawn.Options.HomeAntennaM, 10.0, 0.001);

  app.View.Type(EProfileEdit::HomeAntenna, "100");
  EXPECT_NEAR(app.View.Drawn.Options.HomeAntennaM, 30.48, 0.0001);
  // Home stands 100 ft above its ground.
  const CProfileSample& home = app.View.Drawn.Samples.front();
  EXPECT_NEAR(home.ClearanceM, 30.48, 0.0001);
  app.View.Type(EProfileEdit::OtherAntenna, "tall");
  EXPECT_TRUE(app.View.IsMarked(EProfileEdit::OtherAntenna));

  // Back to metres: what reads is converted, what does not is left as typed.
  app.Window.ClickUnit(true);
  EXPECT_FALSE(app.View.HeightsInFeet);
  EXPECT_EQ(app.View.GetEditText(EProfileEdit::HomeAntenna), "30.48");
  EXPECT_EQ(app.View.GetEditText(EProfileEdit::OtherAntenna), "tall");
  app.View.Type(EProfileEdit::OtherAntenna, "32.81");
  EXPECT_NEAR(app.View.Drawn.Options.OtherAntennaM, 32.81, 1e-9) << "metres again";
  // Clicking the button already checked changes nothing.
  app.Window.ClickUnit(true);
  EXPECT_EQ(app.View.GetEditText(EProfileEdit::HomeAntenna), "30.48");
}

// The verdict names both ends: Home and the site or the text typed.
TEST(ProfileLogic, VerdictNamesBothEnds)
{
  CProfileApp app;
  app.OpenOverTheStrait();
  EXPECT_EQ(app.View.Verdict.rfind("Fresnel obstructed from Home to Coast Mountains summit: ", 0),
            0u)
      << app.View.Verdict;
  app.Window.FormatIndex = LocatorFormatDecimal;
  app.Window.TypeBaseLocator("  49.5 N 123.5 W ");
  EXPECT_NE(app.View.Verdict.find(" from Home to 49.5 N 123.5 W: "), std::string::npos)
      << app.View.Verdict;
  app.Window.FormatIndex = FormatSiteName;
  app.Window.ClickSite(2);
  EXPECT_NE(app.View.Verdict.find(" from Home to Olympic ridge: "), std::string::npos)
      << app.View.Verdict;
}
