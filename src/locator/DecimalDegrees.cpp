// Decimal-degree notation of the location record: "51.5 N   0.25 W".
#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
constexpr int DefaultDecimalPlaces = 7;
constexpr int LatitudeSignificantDigits = 7;
constexpr int LongitudeSignificantDigits = 8;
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
  p += FixedTextTo(std::fabs(Latitude), LatitudeSignificantDigits, places, p);
  p = literal(Latitude >= 0 ? " N   " : " S   ", p);
  p += FixedTextTo(std::fabs(Longitude), LongitudeSignificantDigits, places, p);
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
