#include "convert/InputForms.h"

#include "locator/DmsAngle.h"
#include "locator/TextScan.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace
{
constexpr double NotSupplied = std::numeric_limits<double>::quiet_NaN();
// Digits beyond this many already put a value past the int range.
constexpr std::int64_t IntOverflowGuard = std::int64_t{1} << 40;

bool IsSouth(char c) { return c == 'S' || c == 's'; }
bool IsWest(char c) { return c == 'W' || c == 'w'; }
bool IsLatitudeLetter(char c) { return IsSouth(c) || c == 'N' || c == 'n'; }
bool IsLongitudeLetter(char c) { return IsWest(c) || c == 'E' || c == 'e'; }

// A wrong or missing letter means the text was not read as meant ("51,5 N
// 1,25 W" reads 51 "," 5 "N"): that angle is not supplied.
void ApplyLetters(char latLetter, char lonLetter, double& latitude, double& longitude)
{
  latitude = !IsLatitudeLetter(latLetter) ? NotSupplied : IsSouth(latLetter) ? -latitude : latitude;
  longitude = !IsLongitudeLetter(lonLetter) ? NotSupplied : IsWest(lonLetter) ? -longitude : longitude;
}

// Where a libstdc++ num_get stops reading a floating-point number: optional
// sign, digits with at most one ".", then (only after a digit) one "e"/"E"
// with an optional sign and digits. A "." after the exponent ends it.
std::size_t FloatTokenEnd(std::string_view text, std::size_t pos)
{
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    ++pos;
  bool mantissa = false;
  bool point = false;
  bool exponent = false;
  while (pos < text.size())
  {
    const char c = text[pos];
    if (IsScanDigit(c))
      mantissa = true;
    else if (c == '.' && !point && !exponent)
      point = true;
    else if ((c == 'e' || c == 'E') && !exponent && mantissa)
    {
      exponent = true;
      if (pos + 1 < text.size() && (text[pos + 1] == '+' || text[pos + 1] == '-'))
        ++pos;
    }
    else
      break;
    ++pos;
  }
  return pos;
}

// A plain decimal ("49.1850820800", "-3", "+0.25": digits before the point,
// and after it when there is one, no exponent) whose digits make an integer m
// below 2^53 with k <= 22 of them after the point: both m and 10^k are exact
// doubles, so m / 10^k is one correctly rounded division, the very double the
// general road gives (Clinger's fast path). False, with pos and value
// untouched, for any other text; the general road then reads it.
// tests/convert's plain-decimal test holds the two roads to the same bits.
constexpr int PlainDigitsMax = 19;        // digits an unsigned 64-bit sum can take
constexpr std::uint64_t ExactMantissaMax = std::uint64_t{1} << 53;
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int ExactPowerMax = static_cast<int>(std::size(PowersOfTen)) - 1;

bool ReadPlainDecimal(std::string_view text, std::size_t& pos, double& value)
{
  const char* at = text.data() + pos;
  const char* const end = text.data() + text.size();
  const bool negative = at != end && *at == '-';
  if (at != end && (*at == '-' || *at == '+'))
    ++at;
  // Past 19 digits the sum wraps (unsigned, so defined) and is not used.
  std::uint64_t mantissa = 0;
  const char* const wholeStart = at;
  for (; at != end && IsScanDigit(*at); ++at)
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
  const auto wholeDigits = at - wholeStart;
  if (wholeDigits == 0)
    return false;
  std::ptrdiff_t fractionDigits = 0;
  if (at != end && *at == '.')
  {
    const char* const fractionStart = ++at;
    for (; at != end && IsScanDigit(*at); ++at)
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
    fractionDigits = at - fractionStart;
    if (fractionDigits == 0)
      return false;
  }
  if (at != end && (*at == 'e' || *at == 'E'))
    return false;
  if (wholeDigits + fractionDigits > PlainDigitsMax || mantissa > ExactMantissaMax ||
      fractionDigits > ExactPowerMax)
    return false;
  const double magnitude = static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
  value = negative ? -magnitude : magnitude;
  pos = static_cast<std::size_t>(at - text.data());
  return true;
}

// The stream converts the collected characters with strtod in the C locale and
// fails unless all of them are used; an infinite result also fails.
bool ConvertFloatToken(std::string_view token, double& value)
{
  std::string_view digits = token;
  if (!digits.empty() && digits.front() == '+')
    digits.remove_prefix(1); // from_chars takes no plus sign
  double result = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (error == std::errc{})
  {
    if (end != digits.data() + digits.size())
      return false;
    value = result;
    return true;
  }
  if (error != std::errc::result_out_of_range)
    return false;
  // Overflow and gradual underflow are rare: let the C library say what they are.
  const std::string copy(token);
  char* stop = nullptr;
  result = strtod_l(copy.c_str(), &stop, ClassicLocale());
  if (stop != copy.c_str() + copy.size() || std::isinf(result))
    return false;
  value = result;
  return true;
}

} // namespace

bool CStreamExtract::SkipToItem()
{
  if (Fail)
    return false;
  while (Pos < Text.size() && IsScanSpace(Text[Pos]))
    ++Pos;
  if (Pos >= Text.size())
    Fail = true;
  return !Fail;
}

bool CStreamExtract::ExtractDouble(double& value)
{
  if (!SkipToItem())
    return false;
  if (ReadPlainDecimal(Text, Pos, value))
    return true;
  const std::size_t end = FloatTokenEnd(Text, Pos);
  const std::string_view token = Text.substr(Pos, end - Pos);
  Pos = end;
  if (!ConvertFloatToken(token, value))
    Fail = true;
  return !Fail;
}

bool CStreamExtract::ExtractInt(int& value, bool& negative)
{
  if (!SkipToItem())
    return false;
  negative = false;
  if (Text[Pos] == '+' || Text[Pos] == '-')
  {
    negative = Text[Pos] == '-';
    ++Pos;
  }
  std::int64_t magnitude = 0;
  bool digits = false;
  while (Pos < Text.size() && IsScanDigit(Text[Pos]))
  {
    digits = true;
    if (magnitude < IntOverflowGuard)
      magnitude = magnitude * 10 + (Text[Pos] - '0');
    ++Pos;
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (!digits || signedValue < INT_MIN || signedValue > INT_MAX)
  {
    Fail = true;
    return false;
  }
  value = static_cast<int>(signedValue);
  return true;
}

bool CStreamExtract::ExtractChar(char& c)
{
  if (!SkipToItem())
    return false;
  c = Text[Pos++];
  return true;
}

void ReadDecimalForm(const std::string& text, double& latitude, double& longitude)
{
  CStreamExtract in(text);
  latitude = NotSupplied;
  longitude = NotSupplied;
  char latLetter = '\0';
  char lonLetter = '\0';
  in.ExtractDouble(latitude) && in.ExtractChar(latLetter) && in.ExtractDouble(longitude) &&
      in.ExtractChar(lonLetter);
  ApplyLetters(latLetter, lonLetter, latitude, longitude);
}

namespace
{
// One "d m s" group and its letter; what cannot be read stays NaN.
double ReadDmsAngle(CStreamExtract& in, char& letter)
{
  int degrees = 0;
  int minutes = 0;
  bool negative = false;
  bool ignored = false;
  double degreesValue = NotSupplied;
  double minutesValue = NotSupplied;
  double seconds = NotSupplied;
  if (in.ExtractInt(degrees, negative))
  {
    degreesValue = degrees;
    if (in.ExtractInt(minutes, ignored))
    {
      minutesValue = minutes;
      if (in.ExtractDouble(seconds))
        in.ExtractChar(letter);
    }
  }
  return DmsToDegrees(degreesValue, negative, minutesValue, seconds);
}
} // namespace

void ReadDmsForm(const std::string& text, double& latitude, double& longitude)
{
  CStreamExtract in(text);
  char latLetter = '\0';
  char lonLetter = '\0';
  latitude = ReadDmsAngle(in, latLetter);
  longitude = ReadDmsAngle(in, lonLetter);
  ApplyLetters(latLetter, lonLetter, latitude, longitude);
}
