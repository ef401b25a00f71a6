#include "convert/PastedTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tokens in one line: each number as [sign]digits[mark]@letters-before,
// then the letters, the separator (numbers and letters before it) and
// whether the text is plain already.
std::string Describe(const CPastedTokens& tokens)
{
  std::string text;
  for (int i = 0; i < tokens.NumberCount; ++i)
  {
    const CPastedNumber& number = tokens.Numbers[i];
    text += number.Sign < 0 ? "-" : number.Sign > 0 ? "+" : "";
    text += number.Text();
    text += number.Mark == MarkDegrees   ? "d"
            : number.Mark == MarkMinutes ? "m"
            : number.Mark == MarkSeconds ? "s"
                                         : "";
    text += "@" + std::to_string(number.LettersBefore) + " ";
  }
  text += "/";
  if (tokens.LetterCount > 0)
    text += " " + std::string(tokens.Letters, static_cast<std::size_t>(tokens.LetterCount));
  if (tokens.LetterFirst)
    text += " first";
  if (tokens.Separators > 0)
    text += " , after " + std::to_string(tokens.SeparatorNumbersBefore) + "+" +
            std::to_string(tokens.SeparatorLettersBefore);
  if (tokens.Plain)
    text += " plain";
  return text;
}

struct CTokenised
{
  const char* Text;
  const char* Tokens;
};

TEST(PastedTokens, SignsPeoplePasteAreRead)
{
  const std::vector<CTokenised> cases = {
      // Plain text, as the window writes it; tabs are blanks too.
      {"51 30 26 N 0 7 39 W", "51@0 30@0 26@0 0@1 7@1 39@1 / NW plain"},
      {"51.5\tN\t1.25\tW", "51.5@0 1.25@1 / NW plain"},
      {"51.5 n 1.25 w", "51.5@0 1.25@1 / NW plain"},
      // Degree signs: the degree sign, the masculine ordinal, the ring above.
      {"51\u00B0 N 1\u00BA W", "51d@0 1d@1 / NW"},
      {"51\u02DA30' N 1\u02DA W", "51d@0 30m@0 1d@1 / NW"},
      // Primes and the quotes and accents pasted for them; two single marks
      // make a seconds mark.
      {"51\u00B030\u203226\u2033N", "51d@0 30m@0 26s@0 / N"},
      {"51\u00B030\u201926\u201DN", "51d@0 30m@0 26s@0 / N"},
      {"51\u00B030\u201826\u201CN", "51d@0 30m@0 26s@0 / N"},
      {"51\u00B030\u00B426\u02BAN", "51d@0 30m@0 26s@0 / N"},
      {"51\u00B030\u02B926''N", "51d@0 30m@0 26s@0 / N"},
      {"51\u00B030'26\u2032\u2032N", "51d@0 30m@0 26s@0 / N"},
      {"51\u00B030'26'\u2019N", "51d@0 30m@0 26s@0 / N"},
      {"51 30 ' N", "51@0 30m@0 / N"}, // a mark may stand apart from its number
      // Wide blanks: no-break, thin and narrow no-break spaces.
      {"51\u00A030\u2009N\u202F1 W", "51@0 30@0 1@1 / NW"},
      // Signs: ASCII, and the minus sign.
      {"-33.8568; +151.2153", "-33.8568@0 +151.2153@0 / , after 1+0"},
      {"51.5074\u00B0, \u22120.1278\u00B0", "51.5074d@0 -0.1278d@0 / , after 1+0"},
      // Letters first, and numbers the decision checks, not the tokeniser.
      {"N51 30.443 W0 07.652", "51@1 30.443@1 0@2 07.652@2 / NW first"},
      {".5 N 5. E", ".5@0 5.@1 / NE plain"},
      {"99999999 N", "99999999@0 / N plain"},
      {"", "/ plain"},
  };
  for (const CTokenised& c : cases)
  {
    CPastedTokens tokens;
    EXPECT_TRUE(TokeniseCoordinates(c.Text, tokens)) << c.Text;
    EXPECT_EQ(Describe(tokens), c.Tokens) << c.Text;
  }
}

TEST(PastedTokens, WholePartsStopGrowingAtTheCap)
{
  CPastedTokens tokens;
  ASSERT_TRUE(TokeniseCoordinates("99999999999999999999.5 0012", tokens));
  EXPECT_EQ(tokens.Numbers[0].Whole, PastedWholeCap);
  EXPECT_TRUE(tokens.Numbers[0].Fraction);
  EXPECT_EQ(tokens.Numbers[1].Whole, 12);
  EXPECT_FALSE(tokens.Numbers[1].Fraction);
  EXPECT_EQ(tokens.Numbers[1].Value(), 12.0);
}

TEST(PastedTokens, AnythingElseIsRefused)
{
  const std::vector<const char*> cases = {
      // Bytes that are no sign we know: invalid, truncated and overlong UTF-8
      // (the last two the degree sign and "0" written too long), a lone
      // continuation byte, a surrogate, look-alikes we do not take.
      "51\xC2 N 1 W", "51\xE2\x80 N", "51\xB0 N", "51\xFF N", "51\xED\xA0\x80 N",
      "51\xE0\x82\xB0 N", "51\xC0\xB0 N", "51\u2218 N", "\uFF15\uFF11 N", "51 \u2014 1",
      // Words and letters that are no hemisphere.
      "51.5 North 1.25 West", "51.5 X 1.25 W", "51.5 NE", "EXTRA",
      // Two numbers with nothing between, a sign with no number.
      "51.5.3 N", "1.5-2", "1.5+2", "- 5", "5 -", "--5", "-,5", "-N 5",
      // A mark with no number before it, or after another mark's blank.
      "\u00B051", "N '51", "51 30' ' N",
      // A lone point, a second separator.
      ". N", "51, , 1", "51; 1, 2",
      // Too many numbers or letters.
      "1 2 3 4 5 6 7", "1 N 2 S 3 E 4 W 5 N",
  };
  for (const char* text : cases)
  {
    CPastedTokens tokens;
    EXPECT_FALSE(TokeniseCoordinates(text, tokens)) << text;
  }
}

TEST(PastedTokens, PlainShapeTakesOnlyTheWindowsOwnForms)
{
  const struct
  {
    const char* Text;
    EPlainShape Shape;
  } cases[] = {
      {"51.5 N 1.25 W", EPlainShape::Decimal},
      {"51.5 n 1.25 w", EPlainShape::Decimal},
      {"200 N 0 E", EPlainShape::Decimal}, // the range is the reader's to test
      {"51 30 26 N 0 7 39 W", EPlainShape::Dms},
      {"51 30 26.5 S 0 7 39.25 E", EPlainShape::Dms},
      {"51  5   0 N 0 7 39 W", EPlainShape::Dms},
      // Any other text goes the general road.
      {"51 30 N 0 7 W", EPlainShape::None},     // degrees and minutes
      {"51.5 N 1 30 0 W", EPlainShape::None},   // different forms
      {"51 60 0 N 0 7 39 W", EPlainShape::None}, // minutes of 60
      {"51 100 0 N 0 7 39 W", EPlainShape::None},
      {"51 30 60 N 0 7 39 W", EPlainShape::None},
      {"51.5 30 0 N 0 7 39 W", EPlainShape::None}, // a fraction before the last number
      {"0 7 39 W 51 30 26 N", EPlainShape::None},  // longitude first
      {"51.5 N 1.25 E W", EPlainShape::None},
      {"51.5N 1.25W", EPlainShape::None},
      {"N 51.5 W 1.25", EPlainShape::None},
      {"-51.5 N 1.25 W", EPlainShape::None},
      {"51.5 N, 1.25 W", EPlainShape::None},
      {"51.5\tN 1.25 W", EPlainShape::None},
      {"51.5\u00B0 N 1.25 W", EPlainShape::None},
      {"51 30 26 N 0 7 39 26 W", EPlainShape::None},
      {"N", EPlainShape::None},
      {"", EPlainShape::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlainCoordinateShape(c.Text), c.Shape) << c.Text;
}
} // namespace
