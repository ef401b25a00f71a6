#include "locator/FixedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct CFixedCase
{
  double Value;
  int Precision;
  int Decimals;
  const char* Expected;
  const char* Why;
};

const CFixedCase FixedCases[] = {
    {0.25, 2, 1, "0.3", "exact tie rounds away from zero, not to even"},
    {2.5, 2, 0, "3", "tie with no decimals"},
    {1.25, 3, 1, "1.3", "tie"},
    {-1.25, 3, 1, "-1.3", "negative tie rounds away from zero"},
    {0.15, 2, 1, "0.1", "0.15 is stored just below the tie"},
    {9.87, 2, 3, "9.900", "significant digits cut before padding"},
    {1.5, 8, 3, "1.500", "padding"},
    {4.08, 2, 1, "4.1", ""},
    {7.0, 2, 0, "7", "no point without decimals"},
    {0.0, 7, 7, "0.0000000", ""},
    {51.123456789, 7, 7, "51.1234600", "seven significant digits, padded to seven places"},
    {179.99999999, 8, 7, "180.0000000", "rounding adds an integer digit"},
    {0.000123456, 3, 7, "0.0001230", "leading zeros are not significant"},
    {59.96, 3, 1, "60.0", "rounds up into the next ten"},
    {-0.04, 2, 1, "0.0", "a value that rounds to zero has no sign"},
    {12345.0, 3, 0, "1.23e+04", "integer part longer than the precision"},
};

TEST(FixedText, WritesTheTableOfCases)
{
  for (const CFixedCase& c : FixedCases)
    EXPECT_EQ(FixedText(c.Value, c.Precision, c.Decimals), c.Expected)
        << c.Value << " p=" << c.Precision << " d=" << c.Decimals << " " << c.Why;
}

TEST(FixedText, NonFiniteValuesAreWordsAndHugeDecimalCountsAreCapped)
{
  EXPECT_EQ(FixedText(std::numeric_limits<double>::quiet_NaN(), 7, 7), "NAN");
  EXPECT_EQ(FixedText(std::numeric_limits<double>::infinity(), 7, 7), "INF");
  EXPECT_EQ(FixedText(-std::numeric_limits<double>::infinity(), 7, 7), "-INF");
  EXPECT_EQ(FixedText(1.5, 8, 1000000).size(), 2u + FixedTextMaxDecimals);
  EXPECT_EQ(FixedText(1.5, 8, -3), "2");
}

TEST(FixedText, RoundAgreesWithTheText)
{
  EXPECT_EQ(FixedRound(59.96, 3, 1), 60.0);
  EXPECT_EQ(FixedRound(0.25, 2, 1), 0.3);
  EXPECT_EQ(FixedRound(-1.25, 3, 1), -1.3);
  for (double v = 0.0; v < 100.0; v += 0.0137)
    EXPECT_EQ(FixedText(FixedRound(v, 3, 1), 3, 1), FixedText(v, 3, 1)) << v;
}
} // namespace
