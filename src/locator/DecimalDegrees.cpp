// Decimal-degree notation of the location record: "51.5 N   0.25 W".
#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace
{
constexpr int DefaultDecimalPlaces = 7;
constexpr int LatitudeSignificantDigits = 7;
constexpr int LongitudeSignificantDigits = 8;

// Powers of ten up to the largest decimal count.
constexpr std::uint64_t PowersOfTen[FixedTextMaxDecimals + 1] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
    100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
    10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull, 1000000000000000000ull};

// An angle's magnitude as FixedTextTo writes it, rounded once and written
// here for an angle on Earth (its whole degrees below 1000); FixedTextTo
// writes any other.
char* WriteAngle(double magnitude, int precision, int places, char* p)
{
  constexpr int Ten = 10;
  constexpr std::uint64_t WholeDegreesLimit = 1000;
  std::uint64_t units = 0;
  int kept = 0;
  if (places < 1 || places > FixedTextMaxDecimals ||
      !FixedRoundUnits(magnitude, precision, places, units, kept) ||
      units / PowersOfTen[kept] >= WholeDegreesLimit)
    return p + FixedTextTo(magnitude, precision, places, p);
  const auto whole = static_cast<int>(units / PowersOfTen[kept]);
  std::uint64_t fraction = units % PowersOfTen[kept];
  if (whole >= Ten * Ten)
    *p++ = static_cast<char>('0' + whole / (Ten * Ten));
  if (whole >= Ten)
    *p++ = static_cast<char>('0' + whole / Ten % Ten);
  *p++ = static_cast<char>('0' + whole % Ten);
  *p++ = '.';
  // The kept decimals from the right, then the zeros the precision left out.
  for (int i = kept - 1; i >= 0; --i)
  {
    p[i] = static_cast<char>('0' + fraction % Ten);
    fraction /= Ten;
  }
  p += kept;
  for (int i = kept; i < places; ++i)
    *p++ = '0';
  return p;
}
} // namespace

std::string CLocator::GetDecimalText() const
{
  return GetDecimalTextOfPlaces(DefaultDecimalPlaces);
}

std::string CLocator::GetDecimalTextOfPlaces(int places) const
{
  char text[TextBufferBytes];
  return std::string(text, static_cast<size_t>(DecimalTextTo(places, text)));
}

int CLocator::DecimalTextTo(int places, char* out) const
{
  static_assert(TextBufferBytes >= 2 * FixedTextMaxLength + 8);
  if (places == 0)
    places = DefaultDecimalPlaces;
  auto literal = [](std::string_view word, char* p) { return std::copy(word.begin(), word.end(), p); };
  if (!std::isfinite(Latitude) || !std::isfinite(Longitude))
    return static_cast<int>(literal(InvalidText, out) - out);
  char* p = out;
  p = WriteAngle(std::fabs(Latitude), LatitudeSignificantDigits, places, p);
  p = literal(Latitude >= 0 ? " N   " : " S   ", p);
  p = WriteAngle(std::fabs(Longitude), LongitudeSignificantDigits, places, p);
  p = literal(Longitude >= 0 ? " E" : " W", p);
  return static_cast<int>(p - out);
}

int CLocator::ParseDecimal()
{
  UpperCaseInPlace(Text);
  CTextScan scan(Text);
  // Numbers are stored as they are read, so a later failure leaves them.
  char latLetter = 0;
  char lonLetter = 0;
  if (!scan.ReadDouble(Latitude) || !scan.ReadChar(latLetter) || !scan.ReadDouble(Longitude) ||
      !scan.ReadChar(lonLetter))
    return 0;
  if (latLetter != 'N' && latLetter != 'S')
    return 0;
  if (lonLetter != 'E' && lonLetter != 'W')
    return 0;
  if (!(Latitude >= 0.0 && Latitude <= MaxLatitudeDeg) ||
      !(Longitude >= 0.0 && Longitude <= MaxLongitudeDeg))
    return 0;
  if (latLetter == 'S')
    Latitude = -Latitude;
  if (lonLetter == 'W')
    Longitude = -Longitude;
  return 1;
}
