/*
 * Tests CRecordWriter and the COutBuffer beneath it. The writer turns a CRecord into one
 * tab-separated line or one JSON object for the chosen fields, in their order, and appends it to
 * the buffer, which fills a std::string. Integers and doubles must match std::to_chars byte for
 * byte over chosen border values and random ones. JSON strings must be escaped and always valid
 * UTF-8. A decimal-comma locale must change no byte of a full conversion's output.
 */
#include "cli/Output.h"
#include "support/GermanNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A valid record whose HasHeight is false. height_m therefore has no value, while the Height text
// still reads "No Data".
CRecord ValidRecord()
{
  CRecord r;
  r.Input = "51.5 N 1.25 W";
  r.Valid = true;
  r.Latitude = 51.5;
  r.Longitude = -1.25;
  r.Decimal = "51.5000000 N   1.2500000 W";
  r.Grid = CEastingNorthing{452157, 178162};
  r.HasHeight = false;
  r.Height = "No Data";
  return r;
}

// The text is returned only after the writer and the buffer leave the inner scope. The buffer may
// still hold bytes until it is destroyed.
std::string Write(const CRecord& record, std::vector<EField> fields, bool json)
{
  std::string text;
  {
    COutBuffer out(text);
    CRecordWriter writer(out, std::move(fields), json);
    writer.Write(record);
  }
  return text;
}

TEST(CliOutput, JsonKeysInOrderWithNullsAndNoErrorWhenValid)
{
  const std::vector<EField> fields = {EField::Input,   EField::Valid,   EField::Error,
                                      EField::Easting, EField::HeightM, EField::Height};
  // Error is left out entirely for a valid record rather than written as null. Easting and HeightM
  // are missing values and come out as null.
  EXPECT_EQ(Write(ValidRecord(), fields, true),
            "{\"input\":\"51.5 N 1.25 W\",\"valid\":true,\"easting\":452157,"
            "\"height_m\":null,\"height\":\"No Data\"}\n");

  CRecord invalid;
  invalid.Input = "x";
  invalid.Error = "not a location";
  invalid.Height = "Invalid";
  // A default record is invalid, so valid is false, error appears, and every missing number is
  // null.
  EXPECT_EQ(Write(invalid, fields, true),
            "{\"input\":\"x\",\"valid\":false,\"error\":\"not a location\",\"easting\":null,"
            "\"height_m\":null,\"height\":\"Invalid\"}\n");
}

TEST(CliOutput, PlainTextIsTabSeparatedWithEmptyColumnsForMissingValues)
{
  CRecord record = ValidRecord();
  record.Input = "a\tb"; // a tab inside a value must not make a column
  // The tab inside Input becomes a space. Error and HeightM have no value, so each leaves an empty
  // column between tabs.
  EXPECT_EQ(Write(record, {EField::Input, EField::Error, EField::Easting, EField::HeightM,
                           EField::Height},
                  false),
            "a b\t\t452157\t\tNo Data\n");
}

TEST(CliOutput, JsonTextsAreEscapedAndAlwaysUtf8)
{
  struct CCase
  {
    std::string Raw;
    std::string Json;
  };
  // The last case ends in a lone \xC3 with no continuation byte. That one bad byte makes the whole
  // text read as Latin-1, so \xFC becomes C3 BC and the trailing \xC3 becomes C3 83.
  const std::vector<CCase> cases = {
      {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
      {std::string("a\x01z", 3), "\"a\\u0001z\""},
      {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},          // UTF-8 stays as it is
      {"Caf\xE9", "\"Caf\xC3\xA9\""},              // Latin-1 e acute becomes UTF-8
      {"M\xFC\x68le \xC3", "\"M\xC3\xBChle \xC3\x83\""}, // one bad byte: all Latin-1
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Raw);
    CRecord record;
    record.Input = c.Raw;
    const std::string text = Write(record, {EField::Input}, true);
    EXPECT_EQ(text, "{\"input\":" + c.Json + "}\n");
    EXPECT_TRUE(IsUtf8(text));
  }
}

TEST(CliOutput, Utf8CheckRejectsMalformedSequences)
{
  EXPECT_TRUE(IsUtf8("plain"));
  EXPECT_TRUE(IsUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80")); // euro sign, emoji
  // Rejected in turn: an overlong NUL, a UTF-16 surrogate, a code point above U+10FFFF, a
  // truncated sequence, a lone continuation byte, and \xFF. Only the size is printed because the
  // bytes do not print.
  for (const std::string bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                                "\x80", "\xFF"})
    EXPECT_FALSE(IsUtf8(bad)) << bad.size();
}

// Numbers must read back to the very same double.
TEST(CliOutput, NumbersReadBackExactly)
{
  std::mt19937_64 random(6);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  for (int i = 0; i < 2000; ++i)
  {
    CRecord record = ValidRecord();
    // Halving the [-180, 180) draw gives latitudes in [-90, 90). The fixed seed keeps every run
    // identical.
    record.Latitude = angle(random) / 2;
    const std::string text = Write(record, {EField::Latitude}, false);
    double back = 0.0;
    // size() - 1 leaves out the trailing newline, so from_chars reads the number alone.
    std::from_chars(text.data(), text.data() + text.size() - 1, back);
    ASSERT_EQ(back, record.Latitude) << text;
  }
}

// Integers are written as std::to_chars writes them, on either side of each
// power of ten and of the digit counts the writer takes itself.
TEST(CliOutput, IntegersAreWrittenAsToCharsWritesThem)
{
  std::vector<long long> values = {0, 1, -1, 9, 10, 99, 100, 523165, 778484, 1300000, 9999999,
                                   10000000, 10000001, -9999999, -10000000,
                                   std::numeric_limits<long long>::max(),
                                   std::numeric_limits<long long>::min()};
  // Up to 10^18, the last power of ten a long long holds: the step past it
  // would overflow.
  constexpr long long LastPower = 1000000000000000000;
  // Visits 1, 10, …, 10^18 with each power's neighbours. The break comes before the next *= 10,
  // because 10^19 exceeds the long long maximum of about 9.22 × 10^18.
  for (long long power = 1;; power *= 10)
  {
    for (long long near : {power - 1, power, power + 1})
      values.push_back(near);
    if (power == LastPower)
      break;
  }
  std::string captured;
  std::string expected;
  {
    COutBuffer out(captured);
    for (const long long value : values)
    {
      out.AppendInt(value);
      out.Append('\n');
      char text[32];
      // 32 chars is enough for the longest value, long long's minimum at 20 characters.
      expected.append(text, std::to_chars(text, text + sizeof text, value).ptr);
      expected += '\n';
    }
  }
  EXPECT_EQ(captured, expected);
}

// Doubles are written as std::to_chars writes them (shortest, fixed or
// exponent form), whichever road the writer takes: decimals of a few places
// as typed, their neighbours one ulp away, both forms' borders, and any double.
TEST(CliOutput, DoublesAreWrittenAsToCharsWritesThem)
{
  std::vector<double> values = {0.001, 0.0001, 0.00123, 0.0012345, 0.01954, 0.1, 0.5, 1.0, 10.0,
                                100.0, 1000.0, 10000.0, 100000.0, 120000.0, 1234567.0, 1e14,
                                123456789012345.0, 999999999999999.0, 1e15, 12345678901234567.0,
                                56.881393, 5.583785, 0.3, 1.0 / 3.0, 89.9999999, 179.99999999,
                                // next to powers of ten and to the 15-digit border
                                0.01, 0.02, 0.03, 0.07, 0.001, 1e-2 * 3, 99999999999999.99,
                                999999999999999.9, 999999999999999.5, 999999999999999.4,
                                99999999999999.95, 9.99999999999999, 0.999999999999999};
  // For each power of ten from 10^-3 to 10^15, this pushes the double one ulp below it, the power
  // itself, and the next three above it.
  for (int exponent = -3; exponent <= 15; ++exponent)
  {
    const double power = std::pow(10.0, exponent);
    double near = std::nextafter(power, 0.0);
    for (int i = 0; i < 5; ++i, near = std::nextafter(near, 2 * power))
      values.push_back(near);
  }
  std::mt19937_64 random(1217);
  std::uniform_int_distribution<std::uint64_t> mantissa(1, 999999999999999);
  std::uniform_int_distribution<int> digits(1, 15);
  std::uniform_int_distribution<int> places(0, 20);
  std::uniform_int_distribution<std::uint64_t> bits(0, 0x7fefffffffffffff);
  for (int i = 0; i < 200000; ++i)
  {
    std::uint64_t m = mantissa(random);
    // Keeps about `digits` leading digits. For example, m = 123456789012345 with digits 3 is cut
    // 12 times, giving 123. With places 2 that becomes 1.23, a decimal as a user might type it.
    for (int cut = 15 - digits(random); cut > 0; --cut)
      m /= 10;
    const double typed = static_cast<double>(m) / std::pow(10.0, places(random));
    values.push_back(typed);
    values.push_back(std::nextafter(typed, 0.0));
    // The upper bound 0x7fefffffffffffff is the largest finite double's bit pattern, so every
    // pattern drawn is a finite non-negative double, never infinity or NaN. Negatives come from
    // the sign loop below.
    values.push_back(std::bit_cast<double>(bits(random)));
  }
  std::string captured;
  std::string expected;
  {
    COutBuffer out(captured);
    for (const double magnitude : values)
      for (const double value : {magnitude, -magnitude})
      {
        out.AppendDouble(value);
        out.Append('\n');
        char text[64];
        expected.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        expected += '\n';
      }
  }
  // Compares line by line so that a failure reports the first differing number rather than two
  // huge strings.
  std::istringstream got(captured);
  std::istringstream want(expected);
  std::string gotLine;
  std::string wantLine;
  std::size_t compared = 0;
  while (std::getline(want, wantLine))
  {
    ASSERT_TRUE(std::getline(got, gotLine));
    ASSERT_EQ(gotLine, wantLine);
    ++compared;
  }
  // Each value is written with both signs, so there are twice as many lines. The final check
  // catches extra output on the captured side.
  EXPECT_EQ(compared, 2 * values.size());
  EXPECT_FALSE(std::getline(got, gotLine));
}

TEST(CliOutput, BufferKeepsEverythingAcrossBlocks)
{
  std::string captured;
  std::string expected;
  {
    COutBuffer out(captured);
    // A third of a block plus 7 bytes, so successive appends cross block boundaries at shifting
    // offsets.
    const std::string chunk(OutputBlockBytes / 3 + 7, 'x');
    for (int i = 0; i < 10; ++i)
    {
      out.Append(chunk);
      out.AppendInt(i);
      expected += chunk + std::to_string(i);
    }
  }
  EXPECT_EQ(captured, expected);
}
// Every field, plain and JSON, of inputs in every notation: a German
// session's decimal comma (LC_NUMERIC) changes no byte read or written.
TEST(CliOutput, TheUsersLocaleChangesNothing)
{
  const char* const inputs[] = {
      "51.5 N 1.25 W",      "-51.5, 1.25",        "51°30'26.4\"N 0°7'39.7\"W", "N 51 30.440 W 0 7.662",
      "IO91wm",             "TQ 388 773",         "30U XC 99316 10164",         "29N 682353 5914683",
      "O 15 34",            "49.4, -123.2",       "95 N 0 E",                   "not a place",
  };
  // Site fields are left out because no sites file is set, so all other fields are covered.
  std::vector<EField> fields;
  for (int i = 0; i < FieldCount; ++i)
    if (!IsSiteField(static_cast<EField>(i)))
      fields.push_back(static_cast<EField>(i));
  // Each call builds a new conversion and writer, so the run under the German locale repeats the
  // parsing as well as the writing.
  const auto writeAll = [&] {
    CConversionOptions options;
    options.TerrainDirectory = VORLANE_DATA_DIR;
    CConversion conversion(options, fields);
    std::string error;
    // Sets a home so that the range and bearing fields carry values rather than staying empty.
    EXPECT_TRUE(conversion.SetHome("54.5973 N 5.9301 W", error)) << error;
    std::string text;
    {
      COutBuffer out(text);
      CRecordWriter plain(out, fields, false);
      CRecordWriter json(out, fields, true);
      CRecord record;
      for (const char* input : inputs)
      {
        conversion.Convert(input, record);
        plain.Write(record);
        json.Write(record);
      }
    }
    return text;
  };
  const std::string expected = writeAll();
  // Proves that home-based fields are in the output, so the comparison below covers them too.
  ASSERT_NE(expected.find("\"range_ellipsoid_km\":"), std::string::npos);
  CGermanNumbers german;
  // The skip comes after the first run, so the plain output is still produced and checked when the
  // locale is missing.
  if (!german.Available())
    GTEST_SKIP() << german.WhyNot();
  EXPECT_EQ(writeAll(), expected);
}
} // namespace
