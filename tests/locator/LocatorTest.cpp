#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Locator, DefaultRecordIsInvalidAtTheOrigin)
{
  CLocator location;
  EXPECT_FALSE(location.IsValid());
  EXPECT_EQ(location.GetLatitude(), 0.0);
  EXPECT_EQ(location.GetLongitude(), 0.0);
  EXPECT_EQ(GetSourceText(location), "");
  EXPECT_EQ(GetFormat(location), LocatorFormatNone);
}

TEST(Locator, NumbersAreValidOnlyWithinTheInclusiveRanges)
{
  struct
  {
    double Latitude;
    double Longitude;
    bool Valid;
  } cases[] = {
      {90, 180, true},   {-90, -180, true}, {51.5, -0.12, true},
      {90.5, 0, false},  {0, -181, false},  {NaN, 0, false},
      {0, NaN, false},   {std::numeric_limits<double>::infinity(), 0, false},
  };
  for (const auto& c : cases)
  {
    CLocator location(c.Latitude, c.Longitude);
    EXPECT_EQ(location.IsValid(), c.Valid) << c.Latitude << " " << c.Longitude;
    EXPECT_EQ(GetFormat(location), LocatorFormatNone);
    if (!std::isnan(c.Latitude))
    {
      EXPECT_EQ(location.GetLatitude(), c.Latitude) << "out-of-range values are kept";
    }
  }
}

TEST(Locator, UnknownNotationStaysInvalidWithItsTextUntouched)
{
  for (int format : {4, -1, 99})
  {
    CLocator location("io91wm", format);
    EXPECT_FALSE(location.IsValid());
    EXPECT_EQ(location.GetLatitude(), 0.0);
    EXPECT_EQ(location.GetLongitude(), 0.0);
    EXPECT_EQ(GetSourceText(location), "io91wm");
    EXPECT_EQ(GetFormat(location), format);
  }
}

TEST(Locator, TextAloneIsReadAsMaidenhead)
{
  CLocator alone("io91wm");
  CLocator explicitFormat("io91wm", LocatorFormatMaidenhead);
  EXPECT_TRUE(alone.IsValid());
  EXPECT_EQ(alone.GetLatitude(), explicitFormat.GetLatitude());
  EXPECT_EQ(alone.GetLongitude(), explicitFormat.GetLongitude());
  EXPECT_EQ(GetFormat(alone), LocatorFormatMaidenhead);
  EXPECT_FALSE(CLocator("Dummy").IsValid());
}

TEST(Locator, WritersDispatchByNotation)
{
  CLocator location(51.5, 0.0);
  EXPECT_EQ(location.GetTextAs(5, 3), "Invalid");
  EXPECT_EQ(location.GetTextAs(-1, 0), "Invalid");
  EXPECT_EQ(location.GetText(LocatorFormatGridReference), "TQ38927979");
  EXPECT_EQ(location.GetGridReferenceText(), "TQ389797");
  EXPECT_EQ(location.GetText(LocatorFormatDecimal), "51.5000000 N   0.0000000 E");
  EXPECT_EQ(location.GetTextAs(LocatorFormatDecimal, 2), "51.50 N   0.00 E");
  EXPECT_EQ(location.GetText(LocatorFormatDms), "51 30 0.0 N   0 0 0.0 E");
  EXPECT_EQ(location.GetTextAs(LocatorFormatDms, 9), location.GetDmsText());
  EXPECT_EQ(location.GetText(LocatorFormatMaidenhead), "JO01AM00");
  EXPECT_EQ(GetSourceText(location), "JO01AM00") << "the locator writer keeps what it wrote";
}

TEST(Locator, CopiesAndAssignmentsCarryEveryField)
{
  CLocator source("tq388773", LocatorFormatGridReference);
  CLocator copy(source);
  CLocator assigned;
  assigned = source;
  for (const CLocator* c : {&copy, &assigned})
  {
    EXPECT_EQ(c->IsValid(), source.IsValid());
    EXPECT_EQ(c->GetLatitude(), source.GetLatitude());
    EXPECT_EQ(c->GetLongitude(), source.GetLongitude());
    EXPECT_EQ(GetSourceText(*c), "TQ388773");
    EXPECT_EQ(GetFormat(*c), LocatorFormatGridReference);
    for (int level = 1; level <= MaidenheadLevels; ++level)
      EXPECT_EQ(GetMaidenheadStep(*c, level).LonStep, GetMaidenheadStep(source, level).LonStep);
  }
}

// A record that read a text and is then set to numbers must be the record
// those numbers make: no text, format or validity of the reading left over.
TEST(Locator, SetPositionGivesTheRecordTheNumbersMake)
{
  const double positions[][2] = {
    {51.5, -0.25}, {90.0, 180.0}, {-90.0, -180.0}, {90.5, 0.0}, {0.0, 180.1}, {NaN, 1.0}, {1.0, NaN},
  };
  for (const auto& p : positions)
  {
    CLocator reused("IO91wm", LocatorFormatMaidenhead);
    reused.GetTextAs(LocatorFormatMaidenhead, 10); // the writer changes the text too
    reused.SetPosition(p[0], p[1]);
    CLocator made(p[0], p[1]);
    SCOPED_TRACE(std::to_string(p[0]) + " " + std::to_string(p[1]));
    EXPECT_EQ(reused.IsValid(), made.IsValid());
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(reused.GetLatitude(), made.GetLatitude()));
    EXPECT_TRUE(same(reused.GetLongitude(), made.GetLongitude()));
    EXPECT_EQ(GetSourceText(reused), GetSourceText(made));
    EXPECT_EQ(GetFormat(reused), GetFormat(made));
    for (int format : {LocatorFormatMaidenhead, LocatorFormatGridReference, LocatorFormatDecimal,
                       LocatorFormatDms})
      EXPECT_EQ(reused.GetText(format), made.GetText(format)) << format;
  }
}

// Each step is the stored double of the level above times 0.1 or 1/24 taken
// in extended precision, then stored as a double. That differs from the
// plain double product by an ulp or two at the deep levels, so the steps are
// compared exactly with the extended derivation worked out here, and that
// derivation is checked against the exact fractions to within 4 ulps.
TEST(Locator, MaidenheadStepsAreDerivedLevelByLevel)
{
  const long double factors[] = {0.1L, 1.0L / 24.0L, 0.1L, 1.0L / 24.0L, 0.1L, 1.0L / 24.0L};
  const double exact[][2] = {{20.0, 10.0},
                             {2.0, 1.0},
                             {1.0 / 12, 1.0 / 24},
                             {1.0 / 120, 1.0 / 240},
                             {1.0 / 2880, 1.0 / 5760},
                             {1.0 / 28800, 1.0 / 57600},
                             {1.0 / 691200, 1.0 / 1382400}};
  CLocator location;
  double lon = 20.0;
  double lat = 10.0;
  for (int level = 1; level <= MaidenheadLevels; ++level)
  {
    if (level > 1)
    {
      lon = static_cast<double>(static_cast<long double>(lon) * factors[level - 2]);
      lat = static_cast<double>(static_cast<long double>(lat) * factors[level - 2]);
    }
    EXPECT_EQ(GetMaidenheadStep(location, level).LonStep, lon) << "level " << level;
    EXPECT_EQ(GetMaidenheadStep(location, level).LatStep, lat) << "level " << level;
    EXPECT_DOUBLE_EQ(lon, exact[level - 1][0]) << "level " << level;
    EXPECT_DOUBLE_EQ(lat, exact[level - 1][1]) << "level " << level;
  }
}
} // namespace

namespace
{
TEST(Locator, WholeNumbersAreAPositionNotAText)
{
  CLocator origin(0, 0);
  EXPECT_TRUE(origin.IsValid());
  EXPECT_EQ(GetFormat(origin), LocatorFormatNone);
  CLocator mixed(51.5, 0);
  EXPECT_EQ(mixed.GetLatitude(), 51.5);
  EXPECT_TRUE(mixed.IsValid());
}
} // namespace
