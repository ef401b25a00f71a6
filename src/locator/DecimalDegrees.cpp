// Decimal-degree notation of the location record: "51.5 N   0.25 W".
#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <cmath>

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
  if (places == 0)
    places = DefaultDecimalPlaces;
  if (!std::isfinite(Latitude) || !std::isfinite(Longitude))
    return InvalidText;
  std::string text = FixedText(std::fabs(Latitude), LatitudeSignificantDigits, places);
  text += Latitude >= 0 ? " N   " : " S   ";
  text += FixedText(std::fabs(Longitude), LongitudeSignificantDigits, places);
  text += Longitude >= 0 ? " E" : " W";
  return text;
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
