#include "locator/FixedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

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

#include <random>
#include <vector>

namespace
{
// Independent reference: the exact decimal expansion of the double (glibc
// prints it exactly), rounded half away from zero by hand on the digits.
bool ReferenceFixed(double value, int precision, int decimals, std::string& out)
{
  std::vector<char> buffer(1200);
  std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(value));
  const std::string exact = buffer.data();
  const size_t point = exact.find('.');
  std::string whole = exact.substr(0, point);
  const std::string fraction = exact.substr(point + 1);
  int lead = 0;
  if (whole != "0")
    lead = static_cast<int>(whole.size()) - 1;
  else
  {
    const size_t first = fraction.find_first_not_of('0');
    lead = first == std::string::npos ? 0 : -static_cast<int>(first) - 1;
  }
  if (lead >= precision)
    return false; // exponent form, not compared here
  const int places = std::min(decimals, precision - 1 - lead);
  std::string digits = whole + fraction.substr(0, static_cast<size_t>(places));
  if (fraction[static_cast<size_t>(places)] >= '5')
  {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
      digits[static_cast<size_t>(i)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[static_cast<size_t>(i)];
  }
  const size_t wholeLength = digits.size() - static_cast<size_t>(places);
  std::string text = digits.substr(0, wholeLength);
  if (decimals > 0)
  {
    text += '.';
    text += digits.substr(wholeLength);
    text.append(static_cast<size_t>(decimals - places), '0');
  }
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  out.clear();
  if (std::signbit(value) && !zero)
    out += '-';
  out += text;
  return true;
}

TEST(FixedText, AgreesWithExactDecimalRounding)
{
  std::mt19937_64 random(1216);
  std::uniform_real_distribution<double> magnitude(-6.0, 4.0);
  std::uniform_int_distribution<int> precision(1, 9);
  std::uniform_int_distribution<int> decimals(0, 12);
  std::uniform_int_distribution<int> tieDenominator(1, 12);
  int compared = 0;
  for (int i = 0; i < 100000; ++i)
  {
    double value = std::pow(10.0, magnitude(random));
    if (i % 3 == 0) // exact binary fractions: many exact ties
      value = std::ldexp(std::floor(value * 4096), -tieDenominator(random));
    if (i % 2 == 0)
      value = -value;
    const int p = precision(random);
    const int d = decimals(random);
    std::string expected;
    if (!ReferenceFixed(value, p, d, expected))
      continue;
    ++compared;
    ASSERT_EQ(FixedText(value, p, d), expected) << value << " p=" << p << " d=" << d;
  }
  EXPECT_GT(compared, 75000);
}
} // namespace

namespace
{
// Whole numbers without decimals take a road of their own: zero of either
// sign, digit counts at and past the precision, and places asked for.
TEST(FixedText, WholeNumbersAgreeWithExactDecimalRounding)
{
  std::vector<double> values = {0.0, -0.0, 1.0, 9.0, 10.0, 59.0, 60.0, 90.0, 99.0, 100.0,
                                179.0, 180.0, 999.0, 1000.0, 123456789.0, 999999999999999.0,
                                1e15, 4503599627370496.0, 9007199254740992.0};
  std::mt19937_64 random(1217);
  std::uniform_real_distribution<double> magnitude(0.0, 15.5);
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::floor(std::pow(10.0, magnitude(random))));
  for (const double whole : values)
    for (const double value : {whole, -whole})
      for (int precision = 1; precision <= 18; ++precision)
        for (int decimals : {0, 1, 3})
        {
          std::string expected;
          if (!ReferenceFixed(value, precision, decimals, expected))
          {
            // Longer than the precision: the exponent form, as the general road writes it.
            char text[64];
            std::snprintf(text, sizeof text, "%.*e", precision - 1, std::fabs(value));
            expected = std::string(std::signbit(value) ? "-" : "") + text;
          }
          ASSERT_EQ(FixedText(value, precision, decimals), expected)
              << value << " p=" << precision << " d=" << decimals;
        }
}

TEST(FixedText, RoundIsTheValueOfTheWrittenText)
{
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> value(0.0, 200.0);
  for (int i = 0; i < 50000; ++i)
  {
    const double v = value(random);
    for (int decimals : {0, 1, 3, 7})
    {
      const std::string text = FixedText(v, 8, decimals);
      EXPECT_EQ(FixedRound(v, 8, decimals), std::strtod(text.c_str(), nullptr)) << text;
    }
  }
}
} // namespace
