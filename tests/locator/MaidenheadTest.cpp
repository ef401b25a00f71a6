#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

namespace
{
// Position of a 12-character locator read back: south-west corner of its cell
// plus half a level-7 step, worked out here independently of the record.
void CellPoint(const char* locator, double& latitude, double& longitude)
{
  const double lonSteps[] = {20, 2, 1.0 / 12, 1.0 / 120, 1.0 / 2880, 1.0 / 28800};
  const double latSteps[] = {10, 1, 1.0 / 24, 1.0 / 240, 1.0 / 5760, 1.0 / 57600};
  const char base[] = "AA00AA00AA00";
  longitude = -180 + 0.5 / 691200;
  latitude = -90 + 0.5 / 1382400;
  for (int level = 0; level < 6; ++level)
  {
    longitude += (locator[2 * level] - base[2 * level]) * lonSteps[level];
    latitude += (locator[2 * level + 1] - base[2 * level + 1]) * latSteps[level];
  }
}

TEST(Maidenhead, ReadsAndPadsToTwelveCharacters)
{
  struct
  {
    const char* Text;
    const char* Padded;
  } cases[] = {
      {"io91wm", "IO91WM55LL55"}, {"IO91", "IO91LL55LL55"}, {"JJ", "JJ55LL55LL55"},
      {"RR99XX99XX99", "RR99XX99XX99"}, {"AA00AA00AA00", "AA00AA00AA00"}, {"io91wm12ab", "IO91WM12AB55"},
  };
  for (const auto& c : cases)
  {
    CLocator location(c.Text, LocatorFormatMaidenhead);
    ASSERT_TRUE(location.IsValid()) << c.Text;
    EXPECT_EQ(GetSourceText(location), c.Padded);
    double latitude = 0, longitude = 0;
    CellPoint(c.Padded, latitude, longitude);
    EXPECT_NEAR(location.GetLatitude(), latitude, 1e-12) << c.Text;
    EXPECT_NEAR(location.GetLongitude(), longitude, 1e-12) << c.Text;
  }
  CLocator london("io91wm", LocatorFormatMaidenhead);
  EXPECT_GT(london.GetLatitude(), 51.5);
  EXPECT_NEAR(london.GetLongitude(), -0.12, 0.01);
  CLocator jj("JJ", LocatorFormatMaidenhead);
  EXPECT_NEAR(jj.GetLatitude(), 5.5, 0.05);
  EXPECT_NEAR(jj.GetLongitude(), 11.0, 0.05);
}

TEST(Maidenhead, RejectsWrongLengthsAndCharacters)
{
  for (const char* text : {"IO9", "IO91W", "", "IO91WM55LL55AA", "SA00", "IO91WY", "IO9A", "IO 91",
                           "IO91 M", "-O91", "io91wm5a", "\xc9O91"})
  {
    CLocator location(text, LocatorFormatMaidenhead);
    EXPECT_FALSE(location.IsValid()) << text;
    EXPECT_EQ(location.GetLatitude(), 0.0) << text;
    EXPECT_EQ(location.GetLongitude(), 0.0) << text;
  }
}

TEST(Maidenhead, WritesByTruncation)
{
  struct
  {
    double Latitude;
    double Longitude;
    int Length;
    const char* Expected;
  } cases[] = {
      {0, 0, 12, "JJ00AA00AA00"},
      {0, 0, 8, "JJ00AA00"},
      {0, 0, 0, "JJ00AA00"},
      {51.4, -0.03, 6, "IO91XJ"},
      {-90, -180, 12, "AA00AA00AA00"},
      {51.5, 0.0, 2, "JO"},
      // The north and east edges belong to the last cell, so the text reads back.
      {90, 180, 12, "RR99XX99XX99"},
      {90, 0, 4, "JR09"},
      {0, 180, 4, "RJ90"},
  };
  for (const auto& c : cases)
  {
    CLocator location(c.Latitude, c.Longitude);
    EXPECT_EQ(location.GetMaidenheadTextOfLength(c.Length), c.Expected)
        << c.Latitude << " " << c.Longitude;
    EXPECT_EQ(GetSourceText(location), c.Expected);
    EXPECT_TRUE(CLocator(c.Expected, LocatorFormatMaidenhead).IsValid()) << c.Expected;
  }
  CLocator location(51.5, -0.12);
  EXPECT_EQ(location.GetMaidenheadText(), location.GetMaidenheadTextOfLength(8));
}

// Outside the valid range there is no edge to mend: each level's index is
// written as it falls, so the text shows the position is off the grid
// (the reader rejects it) instead of passing for a cell near the edge.
TEST(Maidenhead, OutOfRangePositionsAreWrittenAsTheyFall)
{
  struct
  {
    double Latitude;
    double Longitude;
    int Length;
    const char* Expected;
  } cases[] = {
      {91, 0, 8, "JS01AA00"},   // latitude index 18 ('S'), remainder 1 degree
      {0, 190, 4, "SJ50"},      // longitude index 18 ('S'), remainder 10 degrees
      {90, 190, 4, "SS50"},     // one coordinate out of range: no mend for either
      {100, 0, 4, "JT00"},      // index 19
      {-91, 0, 4, "JA0/"},      // below the grid the second index goes negative
  };
  for (const auto& c : cases)
  {
    CLocator location(c.Latitude, c.Longitude);
    EXPECT_FALSE(location.IsValid());
    EXPECT_EQ(location.GetMaidenheadTextOfLength(c.Length), c.Expected)
        << c.Latitude << " " << c.Longitude;
    EXPECT_FALSE(CLocator(c.Expected, LocatorFormatMaidenhead).IsValid()) << c.Expected;
  }
}

TEST(Maidenhead, BadLengthsAndUnwritablePositions)
{
  CLocator location(51.5, -0.12);
  for (int length : {7, 1, 14, -2})
  {
    EXPECT_EQ(location.GetMaidenheadTextOfLength(length), "Invalid Length");
    EXPECT_EQ(GetSourceText(location), "Invalid Length");
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {inf, -inf, std::nan(""), 1e300})
  {
    CLocator position(bad, 0.0);
    EXPECT_EQ(position.GetMaidenheadTextOfLength(12), "Invalid") << bad;
    CLocator other(0.0, bad);
    EXPECT_EQ(other.GetMaidenheadTextOfLength(12), "Invalid") << bad;
  }
}

TEST(Maidenhead, EveryValidPositionReadsBackIntoItsOwnCell)
{
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> lat(-90.0, 90.0);
  std::uniform_real_distribution<double> lon(-180.0, 180.0);
  const double maxLatError = 1.0 / 57600; // one level-6 cell
  const double maxLonError = 1.0 / 28800;
  for (int i = 0; i < 20000; ++i)
  {
    CLocator position(lat(random), lon(random));
    const std::string text = position.GetMaidenheadTextOfLength(12);
    CLocator back(text, LocatorFormatMaidenhead);
    ASSERT_TRUE(back.IsValid()) << text;
    EXPECT_NEAR(back.GetLatitude(), position.GetLatitude(), maxLatError) << text;
    EXPECT_NEAR(back.GetLongitude(), position.GetLongitude(), maxLonError) << text;
    EXPECT_EQ(back.GetMaidenheadTextOfLength(12), text) << "the read point lies in the cell";
  }
}
} // namespace

namespace
{
// The writer as defined: extended-precision quotients truncated level by
// level. The record takes a faster road that must give the same letters.
std::string ExtendedWriter(const CLocator& record, double latitude, double longitude)
{
  const int cells[] = {18, 10, 24, 10, 24, 10};
  std::string text = "AA00AA00AA00";
  double x = longitude + 180.0;
  double y = latitude + 90.0;
  for (int level = 0; level < 6; ++level)
  {
    const CMaidenheadStep& step = GetMaidenheadStep(record, level + 1);
    int i = static_cast<int>(static_cast<long double>(x) / step.LonStep);
    int j = static_cast<int>(static_cast<long double>(y) / step.LatStep);
    i = std::min(i, cells[level] - 1);
    j = std::min(j, cells[level] - 1);
    text[2 * level] = static_cast<char>(text[2 * level] + i);
    text[2 * level + 1] = static_cast<char>(text[2 * level + 1] + j);
    x = static_cast<double>(static_cast<long double>(x) - static_cast<long double>(i) * step.LonStep);
    y = static_cast<double>(static_cast<long double>(y) - static_cast<long double>(j) * step.LatStep);
  }
  return text;
}

TEST(Maidenhead, WriterMatchesExtendedPrecisionOnCellEdges)
{
  std::mt19937_64 random(77);
  // Offsets from the south-west corner of the grid (degrees), in the range
  // where subtracting 180 or 90 is exact, so the nudges reach the writer.
  std::uniform_int_distribution<int> lonCell(90 * 28800, 360 * 28800);
  std::uniform_int_distribution<int> latCell(45 * 57600, 180 * 57600);
  std::uniform_int_distribution<int> nudge(-2, 2);
  for (int n = 0; n < 50000; ++n)
  {
    // On or one or two doubles beside the edges of level-6 cells, where a
    // double quotient could truncate the other way.
    double x = lonCell(random) / 28800.0;
    double y = latCell(random) / 57600.0;
    for (int k = nudge(random); k != 0; k += (k < 0 ? 1 : -1))
      x = std::nextafter(x, k < 0 ? 0.0 : 400.0);
    for (int k = nudge(random); k != 0; k += (k < 0 ? 1 : -1))
      y = std::nextafter(y, k < 0 ? 0.0 : 400.0);
    const double longitude = std::clamp(x, 90.0, 360.0) - 180.0;
    const double latitude = std::clamp(y, 45.0, 180.0) - 90.0;
    CLocator record(latitude, longitude);
    ASSERT_EQ(record.GetMaidenheadTextOfLength(12), ExtendedWriter(record, latitude, longitude))
        << std::setprecision(17) << latitude << " " << longitude;
  }
}

// Away from the edges the quotient and remainder take their short roads;
// positions anywhere, and ones whose offsets from the south-west corner are
// tiny (the remainders then live on a finer grid than the steps), must still
// be written as extended precision writes them.
TEST(Maidenhead, WriterMatchesExtendedPrecisionAnywhereOnTheGrid)
{
  std::mt19937_64 random(78);
  std::uniform_real_distribution<double> lon(-180.0, 180.0);
  std::uniform_real_distribution<double> lat(-90.0, 90.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> scale(1, 60);
  for (int n = 0; n < 50000; ++n)
  {
    double longitude = lon(random);
    double latitude = lat(random);
    if (n % 2 == 1)
    {
      longitude = -180.0 + std::ldexp(unit(random), -scale(random));
      latitude = -90.0 + std::ldexp(unit(random), -scale(random));
    }
    CLocator record(latitude, longitude);
    ASSERT_EQ(record.GetMaidenheadTextOfLength(12), ExtendedWriter(record, latitude, longitude))
        << std::setprecision(17) << latitude << " " << longitude;
  }
}
} // namespace
