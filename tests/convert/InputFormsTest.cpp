#include "convert/InputForms.h"

#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The same readings written plainly with a real stream in the classic locale;
// a value is kept only when its extraction succeeded.
struct CStreamReference
{
  std::istringstream In;
  explicit CStreamReference(const std::string& text) : In(text) { In.imbue(std::locale::classic()); }

  bool Double(double& value)
  {
    double read = 0.0;
    if (!(In >> read))
      return false;
    value = read;
    return true;
  }
  bool Int(double& value, bool& negative)
  {
    In >> std::ws;
    negative = In.peek() == '-';
    int read = 0;
    if (!(In >> read))
      return false;
    value = read;
    return true;
  }
  bool Char(char& c) { return static_cast<bool>(In >> c); }
};

// Only N/S and E/W count; any other letter, or none, leaves that angle unread.
void ReferenceLetters(char latLetter, char lonLetter, double& latitude, double& longitude)
{
  if (std::strchr("NnSs", latLetter) == nullptr || latLetter == 0)
    latitude = NaN;
  if (std::strchr("EeWw", lonLetter) == nullptr || lonLetter == 0)
    longitude = NaN;
  if (latLetter == 'S' || latLetter == 's')
    latitude *= -1;
  if (lonLetter == 'W' || lonLetter == 'w')
    longitude *= -1;
}

void ReferenceDecimal(const std::string& text, double& latitude, double& longitude)
{
  CStreamReference in(text);
  latitude = NaN;
  longitude = NaN;
  char latLetter = 0;
  char lonLetter = 0;
  if (in.Double(latitude) && in.Char(latLetter) && in.Double(longitude))
    in.Char(lonLetter);
  ReferenceLetters(latLetter, lonLetter, latitude, longitude);
}

double ReferenceAngle(CStreamReference& in, char& letter)
{
  double degrees = NaN;
  double minutes = NaN;
  double seconds = NaN;
  bool negative = false;
  bool ignored = false;
  if (in.Int(degrees, negative) && in.Int(minutes, ignored) && in.Double(seconds))
    in.Char(letter);
  const long double sum = std::fabs(degrees) + minutes * (1.0L / 60) + seconds * (1.0L / 3600);
  return negative ? -static_cast<double>(sum) : static_cast<double>(sum);
}

void ReferenceDms(const std::string& text, double& latitude, double& longitude)
{
  CStreamReference in(text);
  char latLetter = 0;
  char lonLetter = 0;
  latitude = ReferenceAngle(in, latLetter);
  longitude = ReferenceAngle(in, lonLetter);
  ReferenceLetters(latLetter, lonLetter, latitude, longitude);
}

// Same bits, or both NaN.
bool Same(double a, double b)
{
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct CFormCase
{
  const char* Text;
  double Latitude;
  double Longitude;
};

void ExpectForm(void (*read)(const std::string&, double&, double&), const CFormCase& c)
{
  double latitude = 0;
  double longitude = 0;
  read(c.Text, latitude, longitude);
  EXPECT_TRUE(Same(latitude, c.Latitude)) << '"' << c.Text << "\" latitude " << latitude;
  EXPECT_TRUE(Same(longitude, c.Longitude)) << '"' << c.Text << "\" longitude " << longitude;
}
} // namespace

TEST(InputForms, DecimalFormReadsNumbersAndHemisphereLetters)
{
  const CFormCase cases[] = {
      {"51.5 N 1.25 W", 51.5, -1.25},
      {"51.5 S 1.25 E", -51.5, 1.25},
      {"-51.5 S 0 E", 51.5, 0.0},
      {"51.5 N 1.25 W EXTRA", 51.5, -1.25},
      {"51.5n1.25w", 51.5, -1.25},
      {"  51.5\tS\n1.25\vw ", -51.5, -1.25},
      {"95 N 0 E", 95.0, 0.0},        // out of range is the record's verdict
      {"51.5 n 1.25 e", 51.5, 1.25},
      // A letter other than N/S, E/W leaves its angle unread: a decimal comma
      // must not turn into 51 N 5 E.
      {"51,5 N 1,25 W", NaN, NaN},
      {"51.5 X 1.25 Q", NaN, NaN},
      {"51.5 E 1.25 N", NaN, NaN},    // letters swapped
      {"51.5 N 1.25", 51.5, NaN},     // no longitude letter yet
      {"5.15e1 N 125E-2 W", 51.5, -1.25},
      {"+51.5 N .5 E", 51.5, 0.5},
      {"51. N -0 W", 51.0, 0.0},
      // Not supplied: NaN, never 0.
      {"", NaN, NaN},
      {"51", NaN, NaN}, // no latitude letter yet
      {"51 N", 51.0, NaN},
      {"51 N X", 51.0, NaN},
      // Stream rules, not scanf: "1E" and "inf" are no numbers.
      {"51.5 N 1.25E", 51.5, NaN},
      {"51.5E N 1 E", NaN, NaN},
      {"inf N 0 E", NaN, NaN},
      {"nan N 0 E", NaN, NaN},
      {"0x10 N 1 E", NaN, NaN}, // 0, letter "x", 10, letter "N": no hexadecimal
      {"1e400 N 0 E", NaN, NaN},
      {". N 0 E", NaN, NaN},
  };
  for (const CFormCase& c : cases)
    ExpectForm(ReadDecimalForm, c);
}

TEST(InputForms, DmsFormAddsPartsAndMinusOnDegreesTurnsTheAngle)
{
  const CFormCase cases[] = {
      {"51 30 0 N 0 7 30 W", 51.5, -0.125},
      {"0 0 0 N 180 0 0 W", 0.0, -180.0},
      {"-1 30 0 N 0 0 0 E", -1.5, 0.0}, // the minus turns the whole angle
      {"-0 30 0 N -0 0 36 E", -0.5, -0.01},
      {"-1 30 0 S 0 0 0 E", 1.5, 0.0},
      {"1 -30 0 N 0 90 0 E", 0.5, 1.5}, // minutes keep their own sign, beyond 59
      {"51 30 0.5e1 n 1 2 3 w", 51.5 + 5.0 / 3600, -(1 + 2.0 / 60 + 3.0 / 3600)},
      {"51 30 0 N 0 7 30 W trailing", 51.5, -0.125},
      {"51 30 0 s 0 7 30 e", -51.5, 0.125},
      // Only N/S, E/W: a wrong or missing letter leaves its angle unread.
      {"51 30 0 X 0 7 30 W", NaN, -0.125},
      {"51 30 0 N 0 7 30 N", 51.5, NaN},
      {"51 30 0 N 0 7 30", 51.5, NaN},
      // Not supplied or unreadable: NaN.
      {"51 30 N 0 7 30 W", NaN, NaN},
      {"51 30 0 N", 51.5, NaN},
      {"51.5 0 0 N 0 0 0 E", NaN, NaN},    // degrees are whole: "." stops them
      {"51 30 0E N 0 0 0 E", NaN, NaN},    // "0E" is no number
      {"3000000000 0 0 N 0 0 0 E", NaN, NaN}, // beyond int
      {"", NaN, NaN},
  };
  for (const CFormCase& c : cases)
  {
    double latitude = 0;
    double longitude = 0;
    ReadDmsForm(c.Text, latitude, longitude);
    // Sums of thirds and sixtieths: compare to the long-double sum's rounding.
    if (std::isnan(c.Latitude))
      EXPECT_TRUE(std::isnan(latitude)) << c.Text;
    else
      EXPECT_NEAR(latitude, c.Latitude, 1e-12) << c.Text;
    if (std::isnan(c.Longitude))
      EXPECT_TRUE(std::isnan(longitude)) << c.Text;
    else
      EXPECT_NEAR(longitude, c.Longitude, 1e-12) << c.Text;
  }
}

TEST(InputForms, UnsuppliedNumbersMakeTheLocationInvalid)
{
  const char* texts[] = {"51", "51 N", "51.5 N 1.25E", "", "inf N 0 E"};
  for (const char* text : texts)
  {
    double latitude = 0;
    double longitude = 0;
    ReadDecimalForm(text, latitude, longitude);
    EXPECT_FALSE(CLocator(latitude, longitude).IsValid()) << text;
    ReadDmsForm(text, latitude, longitude);
    EXPECT_FALSE(CLocator(latitude, longitude).IsValid()) << text;
  }
  double latitude = 0;
  double longitude = 0;
  ReadDmsForm("0 0 0 N 180 0 0 W", latitude, longitude);
  EXPECT_TRUE(CLocator(latitude, longitude).IsValid());
}

// The fast reader must give exactly what a classic-locale stream gives.
TEST(InputForms, SameResultsAsAClassicLocaleStream)
{
  std::vector<std::string> texts = {
      "51.5 N 1.25 W", "1E N 2e W", "1e+ N 2e- W", "1e+5 N 2E-3 W", "1.e5 N .e5 W",
      "+.5 S -.5 W", "- N + W", "+-1 N 1 W", "1..2 N 3 W", "1e5.5 N 3 W",
      "0001 N 00.0100 W", "1e-400 N 1e-310 W", "1e308 N 2e308 W", "-1e400 N 0 W",
      "inf N infinity W", "NAN N nan W", "0x1p3 N 0X10 W", "12345678901234567890123 N 1 W",
      "\t\n\v\f\r1\t\n\v\f\rN 2 W", "1 N 2", "1 N", "1", "", "   ", "N 1 W",
      "51 30 0 N 0 7 30 W", "-0 30 0 N -0 -0 -36 W", "2147483647 2147483648 0 N 1 1 1 E",
      "-2147483648 -2147483649 0 S 1 1 1 E", "1 2 3.5e N 1 2 3 E", "1+2 3 N 4 5 6 W",
      "51 30 0.123456789012345678 N 0 7 30 W", "1 2 3 S 4 5 6 W", "1 2 3N4 5 6W",
      "\x80" "1 N 2 W", "1 \xA0N 2 W", "9e999999999999999999 N 1 W",
  };
  // Random texts over the characters that matter to the number grammar.
  const std::string alphabet = "0123456789..+-eEnNsSwWx \t";
  std::mt19937 random(20240517);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int i = 0; i < 20000; ++i)
  {
    std::string text;
    for (int n = length(random); n > 0; --n)
      text += alphabet[pick(random)];
    texts.push_back(text);
  }

  for (const std::string& text : texts)
  {
    double latitude = 0;
    double longitude = 0;
    double wantLatitude = 0;
    double wantLongitude = 0;
    ReadDecimalForm(text, latitude, longitude);
    ReferenceDecimal(text, wantLatitude, wantLongitude);
    ASSERT_TRUE(Same(latitude, wantLatitude) && Same(longitude, wantLongitude))
        << "decimal \"" << text << "\": " << latitude << ", " << longitude << " vs "
        << wantLatitude << ", " << wantLongitude;
    ReadDmsForm(text, latitude, longitude);
    ReferenceDms(text, wantLatitude, wantLongitude);
    ASSERT_TRUE(Same(latitude, wantLatitude) && Same(longitude, wantLongitude))
        << "dms \"" << text << "\": " << latitude << ", " << longitude << " vs "
        << wantLatitude << ", " << wantLongitude;
  }
}

// Each extraction stops where the stream stops: the item after it must match.
TEST(InputForms, ExtractionStopsWhereTheStreamStops)
{
  const char* texts[] = {"1.5x", "1e5.5x", "-0.e-3Q", "007y", "5e+", "1.2.3"};
  for (const char* text : texts)
  {
    CStreamExtract fast(text);
    CStreamReference slow(text);
    double value = NaN;
    double want = NaN;
    char c = 0;
    char wantC = 0;
    const bool ok = fast.ExtractDouble(value);
    ASSERT_EQ(ok, slow.Double(want)) << text;
    EXPECT_TRUE(Same(value, want)) << text;
    EXPECT_EQ(fast.ExtractChar(c), slow.Char(wantC)) << text;
    EXPECT_EQ(c, wantC) << text;
  }
}

// Plain decimals are read by a quick division when their digits allow it; the
// double must be the stream's to the last bit on both sides of every limit:
// 19 digits, a mantissa of 2^53, 22 places, and the forms it leaves to the
// general reading ("5.", ".5", exponents).
TEST(InputForms, PlainDecimalsReadToTheStreamsBits)
{
  std::vector<std::string> numbers = {
      "0", "-0", "+0", "-0.0", "0.0000000000000000000001", "49.1850820800",
      "9007199254740992", "9007199254740993", "900719925474099.3", "900719925474099.7",
      "9007199254740991.5", "1234567890123456789", "12345678901234567890",
      "0.1234567890123456789", "0.00000000000000000000001", "1.0000000000000000000000",
      "0000000000000000000000123.5", "179.99999999999999999", "89.999999999999995",
      "5.", ".5", "-.5", "5.e1", "5e1", "5E-1", "1.5e", "-", "+", "1.2.3",
  };
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<int> wholeDigits(1, 4);
  std::uniform_int_distribution<int> places(0, 25);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 100000; ++i)
  {
    std::string text = i % 3 == 0 ? "-" : i % 7 == 0 ? "+" : "";
    for (int n = wholeDigits(random); n > 0; --n)
      text += static_cast<char>('0' + digit(random));
    if (const int fraction = places(random); fraction > 0)
    {
      text += '.';
      for (int n = fraction; n > 0; --n)
        text += static_cast<char>('0' + digit(random));
    }
    numbers.push_back(text);
  }
  for (const std::string& number : numbers)
  {
    const std::string text = number + " N";
    CStreamExtract fast(text);
    CStreamReference slow(text);
    double value = NaN;
    double want = NaN;
    char c = 0;
    char wantC = 0;
    ASSERT_EQ(fast.ExtractDouble(value), slow.Double(want)) << text;
    ASSERT_TRUE(Same(value, want)) << text << ": " << value << " vs " << want;
    ASSERT_EQ(fast.ExtractChar(c), slow.Char(wantC)) << text;
    ASSERT_EQ(c, wantC) << text;
  }
}
