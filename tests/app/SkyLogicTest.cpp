// The Sky window's logic without a display: what it writes for Home and the
// location, checked against the independent almanac's table; when it writes.
#include "app/SkyLogic.h"
#include "convert/Conversion.h"
#include "sky/AlmanacCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Records the texts of the last ShowSky call and counts the calls; OnScreen sets what IsOnScreen
// answers, so a test can check that the logic writes only while the view is on screen.
class CFakeSkyView : public CSkyView
{
public:
  void ShowSky(const CSkyTexts& texts) override
  {
    Last = texts;
    ++Shown;
  }
  bool IsOnScreen() const override { return OnScreen; }

  CSkyTexts Last;
  int Shown = 0;
  bool OnScreen = true;
};

// CSkyLogic reads the time through FakeClock, so a test picks "now" by setting FakeNow and moves
// it on by 60 to stand for a minute passing. It is one global for every test and is never reset
// between them.
UtcSeconds FakeNow = 0;
UtcSeconds FakeClock() { return FakeNow; }

// A text that ReadUtcTime cannot read fails the test with its reason and gives 0.
UtcSeconds Time(const char* text)
{
  UtcSeconds instant = 0;
  std::string reason;
  EXPECT_TRUE(ReadUtcTime(text, instant, reason)) << reason;
  return instant;
}

// Converts the pair as std::to_string prints it, e.g. 51.5 and -0.1 become "51.500000 -0.100000".
CRecord Record(double latitude, double longitude)
{
  CConversion conversion(CConversionOptions(), {});
  CRecord record;
  conversion.Convert(std::to_string(latitude) + " " + std::to_string(longitude), record);
  return record;
}

// Minutes of the day of "HH:MM" after label in text; -1 when it is not there.
int MinutesAfter(const std::string& text, const std::string& label)
{
  // Five characters must follow the label. For example, "Sunrise: 06:03 UTC" after "Sunrise: "
  // reads "06:03", which gives 6*60+3 = 363.
  const std::size_t at = text.find(label);
  if (at == std::string::npos || at + label.size() + 5 > text.size())
    return -1;
  const std::string clock = text.substr(at + label.size(), 5);
  return std::atoi(clock.substr(0, 2).c_str()) * 60 + std::atoi(clock.substr(3, 2).c_str());
}

// Whole minutes since the start of that UTC day, rounded down: "2026-03-20T14:46Z" gives 14*60+46
// = 886.
int MinutesOf(const char* iso)
{
  const UtcSeconds t = Time(iso);
  return static_cast<int>((t - UtcDayStart(t)) / 60);
}

// A name not in the table throws, which fails the test that asked for it.
const CAlmanacCase& Case(const std::string& name)
{
  for (const CAlmanacCase& c : AlmanacCases)
    if (name == c.Name)
      return c;
  throw std::runtime_error(name);
}

TEST(SkyLogic, WritesBothEndsAsTheAlmanacHasThem)
{
  CFakeSkyView view;
  CSkyLogic logic(view, FakeClock);
  const CAlmanacCase& london = Case("London, March equinox");
  ASSERT_TRUE(logic.SetTime(london.Instant));
  // Home at the north pole, so the Home text covers the equinox case checked below.
  const CLocator pole(90.0, 0.0);
  logic.RequestDone(Record(london.Latitude, london.Longitude), &pole);
  const CSkyTexts& texts = view.Last;
  EXPECT_NE(texts.Time.find("2026-03-20T14:46:00Z"), std::string::npos) << texts.Time;
  // Rounded down to the minute: within one of the almanac's.
  for (const auto& [label, events] :
       {std::pair{"Sunrise: ", london.Sunrises}, {"Sunset: ", london.Sunsets},
        {"Moonrise: ", london.Moonrises}, {"Moonset: ", london.Moonsets},
        {"Dawn: ", london.CivilDawns}, {"Dusk: ", london.CivilDusks}})
    EXPECT_LE(std::abs(MinutesAfter(texts.Location, label) - MinutesOf(events.front())), 1)
        << label << "\n" << texts.Location;
  EXPECT_NE(texts.Location.find("elevation 28.70 deg"), std::string::npos) << texts.Location;
  // The pole at the equinox: the sun's centre on the horizon, its limb above all day.
  EXPECT_NE(texts.Home.find("Sun: up all day"), std::string::npos) << texts.Home;
}

TEST(SkyLogic, MutualWindowFollowsTheAlmanac)
{
  // Each case runs on a fresh view and logic, so no text carries over from the one before.
  for (const CMutualCase& c : MutualCases)
  {
    SCOPED_TRACE(c.Name);
    CFakeSkyView view;
    CSkyLogic logic(view, FakeClock);
    ASSERT_TRUE(logic.SetTime(c.Instant));
    const CLocator home(c.HomeLatitude, c.HomeLongitude);
    logic.RequestDone(Record(c.Latitude, c.Longitude), &home);
    const std::string& text = view.Last.Mutual;
    // No start times in the almanac means no mutual window that day, so only the "None today"
    // wording is checked.
    if (c.Starts.empty())
    {
      EXPECT_NE(text.find("None today"), std::string::npos) << text;
      continue;
    }
    EXPECT_LE(std::abs(MinutesAfter(text, "local) to ") -
                       MinutesOf(c.Ends.front()) % (24 * 60)),
              1)
        << text;
  }
}

TEST(SkyLogic, WritesOnlyWhileOnScreenAndFollowsTheClock)
{
  CFakeSkyView view;
  // Off screen, RequestDone must write nothing; Shown then writes once with the pending request.
  view.OnScreen = false;
  FakeNow = Time("2026-06-21T12:00:00Z");
  CSkyLogic logic(view, FakeClock);
  // With no Home, the Home text says "No Home" and the mutual text asks for one.
  logic.RequestDone(Record(51.5, -0.1), nullptr);
  EXPECT_EQ(view.Shown, 0);
  view.OnScreen = true;
  logic.Shown();
  ASSERT_EQ(view.Shown, 1);
  EXPECT_EQ(view.Last.Time, "2026-06-21T12:00:00Z (now)");
  EXPECT_NE(view.Last.Home.find("No Home"), std::string::npos);
  EXPECT_NE(view.Last.Mutual.find("Needs Home"), std::string::npos);
  FakeNow += 60;
  // With no typed time, each tick rereads the clock and rewrites the "(now)" time.
  logic.MinuteTick();
  EXPECT_EQ(view.Last.Time, "2026-06-21T12:01:00Z (now)");
  // A typed time stays put while the clock runs on.
  ASSERT_TRUE(logic.SetTime("2026-06-21T00:00Z"));
  const int shown = view.Shown;
  FakeNow += 60;
  logic.MinuteTick();
  EXPECT_EQ(view.Shown, shown);
  EXPECT_EQ(view.Last.Time, "2026-06-21T00:00:00Z");
}

TEST(SkyLogic, BadTimeSaysWhyAndKeepsTheLastGoodOne)
{
  CFakeSkyView view;
  CSkyLogic logic(view, FakeClock);
  ASSERT_TRUE(logic.SetTime("2026-06-21T00:00Z"));
  // Each bad text must fail, write a "Time not read: " reason and leave Instant at the last good
  // time.
  for (const char* bad : {"2026-06-31", "2026-06-21T12:00+02:00", "1800-01-01", "soon"})
  {
    EXPECT_FALSE(logic.SetTime(bad)) << bad;
    EXPECT_EQ(view.Last.Time.rfind("Time not read: ", 0), 0u) << view.Last.Time;
    EXPECT_EQ(logic.Instant(), Time("2026-06-21T00:00Z"));
  }
  // An empty text goes back to the clock: Instant follows FakeNow even when FakeNow is set
  // afterwards.
  ASSERT_TRUE(logic.SetTime(""));
  FakeNow = Time("2030-01-01T00:00Z");
  EXPECT_EQ(logic.Instant(), FakeNow);
}

TEST(SkyLogic, NoLocationAndPolesSayWhy)
{
  CFakeSkyView view;
  CSkyLogic logic(view, FakeClock);
  ASSERT_TRUE(logic.SetTime("2026-06-21T12:00Z"));
  const CLocator south(-90.0, 0.0);
  // Latitude 95 gives "No location", and the south pole at the June solstice gives a sun that is
  // down all day.
  logic.RequestDone(Record(95.0, 0.0), &south);
  EXPECT_EQ(view.Last.Location, "No location");
  EXPECT_NE(view.Last.Home.find("Sun: down all day"), std::string::npos) << view.Last.Home;
  EXPECT_NE(view.Last.Mutual.find("Needs Home and a location"), std::string::npos);
}
} // namespace
