/*
 * Checks the sky code against a table of cases from an independent almanac, and checks the UTC
 * time reader. Positions of sun and moon must agree within fixed angle and distance tolerances.
 * Each day's rises, sets, civil twilights and shared moon spans must agree within a minute. The
 * table itself must include the hardest kinds of day. Places off the globe must give nothing, and
 * ISO text must be read, rounded or refused with a reason. Every case turns its text instants into
 * seconds through Time().
 */
#include "sky/Sky.h"
#include "sky/SkyTime.h"

#include "AlmanacCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double SunToleranceDeg = 0.02;
constexpr double MoonToleranceDeg = 0.1;
// Event times are compared in whole seconds, so any rise, set or span end may be up to one minute
// off either way.
constexpr UtcSeconds EventToleranceSeconds = 60;
// 0.1 degree of the moon's angular size at its distance, km.
constexpr double MoonDistanceToleranceKm = 10.0;

// A bad text fails the running test without stopping it. instant starts at 0, so the result still
// has a value if ReadUtcTime leaves it alone.
UtcSeconds Time(const char* text)
{
  UtcSeconds instant = 0;
  std::string reason;
  EXPECT_TRUE(ReadUtcTime(text, instant, reason)) << text << ": " << reason;
  return instant;
}

// Gives the smaller angle between two bearings, whatever their wrap. For example, 359 and 1 differ
// by 358, which becomes 360 - 358 = 2. Likewise -10 and 710 differ by 720, and fmod takes that to
// 0.
double AngleBetween(double a, double b)
{
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

template <std::size_t N>
void ExpectEvents(const std::array<UtcSeconds, N>& found, int count,
                  const std::vector<const char*>& expected, const char* what)
{
  // The counts must match before any time is indexed. A failed ASSERT here returns from this
  // helper only, so the calling test goes on to its next check.
  ASSERT_EQ(count, static_cast<int>(expected.size())) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(static_cast<double>(found[i]), static_cast<double>(Time(expected[i])),
                EventToleranceSeconds)
        << what << " " << i << ": " << UtcTimeText(found[i]) << " against " << expected[i];
}

// Near the zenith azimuth is ill defined: compare it only where it means something.
void ExpectAzimuth(double found, double expected, double elevation, double tolerance)
{
  if (std::fabs(elevation) < 89.0)
  {
    // An error in position shows as a larger error in azimuth as elevation rises, so the tolerance
    // is divided by cos(elevation). At 60 degrees the sun's 0.02 becomes 0.04. From 89 degrees up
    // the divisor would be tiny, and the azimuth is not checked at all.
    EXPECT_LE(AngleBetween(found, expected), tolerance / std::cos(elevation * 3.14159265 / 180));
  }
}

TEST(Sky, PositionsAgreeWithTheAlmanac)
{
  for (const CAlmanacCase& c : AlmanacCases)
  {
    SCOPED_TRACE(c.Name);
    const CSkyInstant sky(Time(c.Instant));
    const CSkyPlace sun = sky.Place(ESkyBody::Sun, c.Latitude, c.Longitude);
    const CSkyPlace moon = sky.Place(ESkyBody::Moon, c.Latitude, c.Longitude);
    EXPECT_NEAR(sun.ElevationDeg, c.SunElevation, SunToleranceDeg);
    // The tolerance is widened by the almanac's elevation, not by the computed one.
    ExpectAzimuth(sun.AzimuthDeg, c.SunAzimuth, c.SunElevation, SunToleranceDeg);
    EXPECT_NEAR(moon.ElevationDeg, c.MoonElevation, MoonToleranceDeg);
    ExpectAzimuth(moon.AzimuthDeg, c.MoonAzimuth, c.MoonElevation, MoonToleranceDeg);
    EXPECT_NEAR(moon.DistanceKm, c.MoonDistanceKm, MoonDistanceToleranceKm);
    EXPECT_NEAR(sky.Geocentric(ESkyBody::Moon).DeclinationDeg, c.MoonDeclination,
                MoonToleranceDeg);
  }
}

TEST(Sky, DayEventsAgreeWithTheAlmanac)
{
  for (const CAlmanacCase& c : AlmanacCases)
  {
    SCOPED_TRACE(c.Name);
    const CSkyDay day(Time(c.Instant));
    const CRiseSet sun = day.RiseSet(ESkyBody::Sun, c.Latitude, c.Longitude);
    ExpectEvents(sun.Rises, sun.RiseCount, c.Sunrises, "sunrise");
    ExpectEvents(sun.Sets, sun.SetCount, c.Sunsets, "sunset");
    // UpAtStart records whether the body was up at the start of the UTC day, before the first
    // event listed.
    EXPECT_EQ(sun.UpAtStart, c.SunUpAtStart);
    const CRiseSet moon = day.RiseSet(ESkyBody::Moon, c.Latitude, c.Longitude);
    ExpectEvents(moon.Rises, moon.RiseCount, c.Moonrises, "moonrise");
    ExpectEvents(moon.Sets, moon.SetCount, c.Moonsets, "moonset");
    EXPECT_EQ(moon.UpAtStart, c.MoonUpAtStart);
    const CRiseSet civil = day.CivilTwilight(c.Latitude, c.Longitude);
    ExpectEvents(civil.Rises, civil.RiseCount, c.CivilDawns, "civil dawn");
    ExpectEvents(civil.Sets, civil.SetCount, c.CivilDusks, "civil dusk");
  }
}

// The table must hold what the checks above are for: both poles in polar day
// and night, and a UTC day with two moonrises and one with none.
TEST(Sky, CasesCoverTheHardDays)
{
  int alwaysUp = 0;
  int neverUp = 0;
  bool twice = false;
  bool none = false;
  for (const CAlmanacCase& c : AlmanacCases)
  {
    // A case with neither a sunrise nor a sunset is polar day or polar night. The sun's state at
    // the start of the day decides which counter goes up.
    if (c.Sunrises.empty() && c.Sunsets.empty())
      ++(c.SunUpAtStart ? alwaysUp : neverUp);
    twice = twice || c.Moonrises.size() == 2;
    none = none || c.Moonrises.empty();
  }
  EXPECT_GE(alwaysUp, 2);
  EXPECT_GE(neverUp, 2);
  EXPECT_TRUE(twice);
  EXPECT_TRUE(none);
  EXPECT_GE(std::size(AlmanacCases), 20u);
}

TEST(Sky, PolesHaveNoEventsAndSayWhy)
{
  // At the June solstice the north pole has the sun up all day and the south pole has it down all
  // day. Each must report the one state and not the other.
  const CSkyDay june(Time("2026-06-21T12:00Z"));
  const CRiseSet north = june.RiseSet(ESkyBody::Sun, 90.0, 0.0);
  const CRiseSet south = june.RiseSet(ESkyBody::Sun, -90.0, 0.0);
  EXPECT_TRUE(north.AlwaysUp());
  EXPECT_FALSE(north.NeverUp());
  EXPECT_TRUE(south.NeverUp());
  EXPECT_FALSE(south.AlwaysUp());
}

TEST(Sky, MutualMoonSpansAgreeWithTheAlmanac)
{
  for (const CMutualCase& c : MutualCases)
  {
    SCOPED_TRACE(c.Name);
    const CSkyDay day(Time(c.Instant));
    const CMoonSpans home = day.MoonAbove(DefaultMoonWindowElevationDeg, c.HomeLatitude,
                                          c.HomeLongitude);
    const CMoonSpans there = day.MoonAbove(DefaultMoonWindowElevationDeg, c.Latitude, c.Longitude);
    // Each side is turned into the spans when the moon stands above the default elevation, and
    // CommonSpans keeps the overlap. The count is asserted first, so Starts and Ends are indexed
    // only within range.
    const CMoonSpans common = CommonSpans(home, there);
    ASSERT_EQ(common.Count, static_cast<int>(c.Starts.size()));
    for (int i = 0; i < common.Count; ++i)
    {
      const CSkySpan& span = common.Spans[static_cast<std::size_t>(i)];
      EXPECT_NEAR(static_cast<double>(span.Start),
                  static_cast<double>(Time(c.Starts[static_cast<std::size_t>(i)])),
                  EventToleranceSeconds);
      EXPECT_NEAR(static_cast<double>(span.End),
                  static_cast<double>(Time(c.Ends[static_cast<std::size_t>(i)])),
                  EventToleranceSeconds);
    }
  }
}

// The day's interpolated places are those of the instant's own ephemeris.
TEST(Sky, DayTableMatchesTheInstant)
{
  const UtcSeconds start = Time("2026-04-02T00:00Z");
  const CSkyDay day(start);
  // The offsets run from the day's first second to its last (86399), so interpolation is checked
  // at both ends and in between.
  for (const UtcSeconds offset : {0, 4000, 37000, 86399})
  {
    const CSkyInstant instant(start + offset);
    for (const ESkyBody body : {ESkyBody::Sun, ESkyBody::Moon})
    {
      const CSkyPlace a = instant.Place(body, -33.9, 18.4);
      const CSkyPlace b = day.Place(body, offset, -33.9, 18.4);
      EXPECT_NEAR(a.ElevationDeg, b.ElevationDeg, 0.001);
      EXPECT_LE(AngleBetween(a.AzimuthDeg, b.AzimuthDeg), 0.002);
    }
  }
}

TEST(Sky, PlacesOffTheGlobeGiveNothing)
{
  const CSkyInstant instant(Time("2026-04-02T00:00Z"));
  const CSkyDay day(Time("2026-04-02"));
  // A latitude past 90, a longitude past 180 and a NaN latitude are each off the globe. Each must
  // give a NaN elevation, no rises or sets, and no moon spans.
  for (const auto& [lat, lon] : {std::pair{91.0, 0.0}, {0.0, 180.5}, {std::nan(""), 0.0}})
  {
    EXPECT_TRUE(std::isnan(instant.Place(ESkyBody::Moon, lat, lon).ElevationDeg));
    const CRiseSet events = day.RiseSet(ESkyBody::Sun, lat, lon);
    EXPECT_EQ(events.RiseCount + events.SetCount, 0);
    EXPECT_EQ(day.MoonAbove(5.0, lat, lon).Count, 0);
  }
}

TEST(SkyTime, ReadsIsoTimes)
{
  const struct
  {
    const char* Text;
    const char* Written;
  } cases[] = {
      {"2026-03-20", "2026-03-20T00:00:00Z"},
      {"2026-03-20T06:04Z", "2026-03-20T06:04:00Z"},
      {"2026-03-20T06:04:12", "2026-03-20T06:04:12Z"},
      {"2026-03-20 06:04:12Z", "2026-03-20T06:04:12Z"},
      {"2026-03-20T06:04:12.6Z", "2026-03-20T06:04:13Z"},
      {"2026-03-20T23:59:59.7+00:00", "2026-03-21T00:00:00Z"},
      {"2024-02-29T12:00Z", "2024-02-29T12:00:00Z"},
      {"1900-01-01", "1900-01-01T00:00:00Z"},
      {"2099-12-31T23:59:59Z", "2099-12-31T23:59:59Z"},
  };
  // Each text is read, then written back in the one canonical form. A bare date means midnight,
  // and a missing zone means UTC. Fractions round to the nearest second, so .6 becomes 13, and
  // 23:59:59.7 carries over into the next day.
  for (const auto& c : cases)
  {
    UtcSeconds instant = 0;
    std::string reason;
    ASSERT_TRUE(ReadUtcTime(c.Text, instant, reason)) << c.Text << ": " << reason;
    EXPECT_EQ(UtcTimeText(instant), c.Written) << c.Text;
  }
  EXPECT_EQ(Time("1970-01-01T00:00:01Z"), 1);
  // Day starts round down, not toward zero, so noon on the last day of 1969 belongs to the day
  // that starts at -86400.
  EXPECT_EQ(UtcDayStart(Time("1969-12-31T12:00Z")), -SecondsPerDay);
}

TEST(SkyTime, RefusesBadTimesWithTheReason)
{
  const struct
  {
    const char* Text;
    const char* Reason; // a part of the reason given
  } cases[] = {
      {"", "not an ISO 8601 time"},
      {"20260320", "not an ISO 8601 time"},
      {"2026-3-20", "not an ISO 8601 time"},
      {"2026-03-20T6:04", "time of day"},
      {"2026-03-20T06", "time of day"},
      {"2026-03-20T06:04:", "time of day"},
      {"2026-03-20T06:04:12.", "decimal mark"},
      {"2026-13-01", "month 13"},
      {"2026-00-10", "month 0"},
      {"2026-02-29", "day 29"},
      {"2026-04-31", "day 31"},
      {"2026-03-20T24:00", "hour 24"},
      {"2026-03-20T12:60", "minute 60"},
      {"2026-03-20T12:00:60Z", "second 60"},
      {"2026-03-20T12:00+01:00", "UTC"},
      {"2026-03-20T12:00-05:00", "UTC"},
      {"2026-03-20T12:00Zx", "unexpected"},
      {"1899-12-31", "year 1899 out of range"},
      {"2100-01-01", "year 2100 out of range"},
      {"９９９９-01-01", "not an ISO 8601 time"},
  };
  // The reason need only contain the listed fragment. Offsets other than zero are refused as not
  // UTC, years must lie from 1900 to 2099, and digits that are not ASCII are not read as a time.
  for (const auto& c : cases)
  {
    UtcSeconds instant = 0;
    std::string reason;
    EXPECT_FALSE(ReadUtcTime(c.Text, instant, reason)) << c.Text;
    EXPECT_NE(reason.find(c.Reason), std::string::npos) << c.Text << ": " << reason;
  }
}
} // namespace
