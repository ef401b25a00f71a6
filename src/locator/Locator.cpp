/*
 * Builds a location from text, by handing it to the parser for its format, or from latitude and
 * longitude, and writes it back as text in any format. Every constructor calls InitConstants,
 * which copies a step table built once per process and the projection constants into the object's
 * own fields. GetText and GetTextAs return new strings. WriteTextAs fills the caller's string,
 * writing decimal and degrees-minutes-seconds text through a stack buffer.
 */
#include "locator/Locator.h"

#include "locator/LocatorConstants.h"

#include <algorithm>
#include <iterator>

CLocator::CLocator()
{
  InitConstants();
}

// Copies only the parsed state; InitConstants then refills the constants, which always hold the
// same values.
CLocator::CLocator(const CLocator& other)
    : Text(other.Text), Latitude(other.Latitude), Format(other.Format),
      Longitude(other.Longitude), Valid(other.Valid)
{
  InitConstants();
}

CLocator::CLocator(const std::string& text) : CLocator(text, LocatorFormatMaidenhead)
{
}

CLocator::CLocator(double latitude, double longitude)
{
  InitConstants();
  SetPosition(latitude, longitude);
}

void CLocator::SetPosition(double latitude, double longitude)
{
  Text.clear();
  Format = LocatorFormatNone;
  Latitude = latitude;
  Longitude = longitude;
  // NaN fails every comparison, so a NaN coordinate leaves the location invalid; the bounds
  // themselves count as valid.
  Valid = latitude >= -MaxLatitudeDeg && latitude <= MaxLatitudeDeg &&
          longitude >= -MaxLongitudeDeg && longitude <= MaxLongitudeDeg;
}

CLocator::CLocator(const std::string& text, int format) : Text(text), Format(format)
{
  InitConstants();
  int accepted = 0;
  switch (format)
  {
  case LocatorFormatMaidenhead: accepted = ParseMaidenhead(); break;
  case LocatorFormatGridReference: accepted = ParseGridReference(); break;
  case LocatorFormatDecimal: accepted = ParseDecimal(); break;
  case LocatorFormatDms: accepted = ParseDms(); break;
  // An unknown format runs no parser, so accepted stays 0 and the location is invalid.
  default: break;
  }
  Valid = accepted != 0;
}

CLocator& CLocator::operator=(const CLocator& other) = default;

CLocator::~CLocator() = default;

bool CLocator::IsValid() const { return Valid; }
double CLocator::GetLatitude() const { return Latitude; }
double CLocator::GetLongitude() const { return Longitude; }
const std::string& GetSourceText(const CLocator& location) { return location.Text; }
int GetFormat(const CLocator& location) { return location.Format; }

const CMaidenheadStep& GetMaidenheadStep(const CLocator& location, int level)
{
  // Levels outside 1..MaidenheadLevels are clamped, so 0 or a negative level gives the first step
  // and the index never leaves the table.
  if (level < 1)
    level = 1;
  if (level > MaidenheadLevels)
    level = MaidenheadLevels;
  return location.MaidenheadSteps[level - 1];
}

std::string CLocator::GetText(int format)
{
  // Precision 0 asks each writer for its default; for a grid reference that means eight digits.
  return GetTextAs(format, 0);
}

std::string CLocator::GetTextAs(int format, int precision)
{
  switch (format)
  {
  case LocatorFormatMaidenhead: return GetMaidenheadTextOfLength(precision);
  case LocatorFormatGridReference: return GetGridReferenceTextOfDigits(precision);
  case LocatorFormatDecimal: return GetDecimalTextOfPlaces(precision);
  case LocatorFormatDms: return GetDmsText();
  default: return InvalidText;
  }
}

void CLocator::WriteTextAs(int format, int precision, std::string& text)
{
  char buffer[TextBufferBytes];
  switch (format)
  {
  case LocatorFormatDecimal:
    text.assign(buffer, static_cast<std::size_t>(DecimalTextTo(precision, buffer)));
    return;
  case LocatorFormatDms:
    text.assign(buffer, static_cast<std::size_t>(DmsTextTo(buffer)));
    return;
  case LocatorFormatMaidenhead:
    // The Maidenhead writer leaves its result in Text, so this call also replaces the object's
    // source text.
    WriteMaidenheadText(precision);
    text.assign(Text);
    return;
  default:
    text = GetTextAs(format, precision);
    return;
  }
}

namespace
{
struct CMaidenheadStepTable
{
  CMaidenheadStep Steps[MaidenheadLevels];
};

// Letter levels split 24 ways, digit levels 10 ways; the factor is taken in
// extended precision and each step stored as a double. Built once: every
// CLocator copies the same table (tests/locator pin the steps).
CMaidenheadStepTable BuildMaidenheadSteps()
{
  CMaidenheadStepTable table{};
  table.Steps[0] = {MaidenheadFieldLonStepDeg, MaidenheadFieldLatStepDeg};
  for (int level = 1; level < MaidenheadLevels; ++level)
  {
    // Level 0 is the field; after it, odd levels are digit levels and even levels are letter
    // levels, and each step is built from the one before.
    const long double factor = (level % 2 == 1) ? MaidenheadDigitFactor : MaidenheadLetterFactor;
    table.Steps[level].LonStep =
        static_cast<double>(static_cast<long double>(table.Steps[level - 1].LonStep) * factor);
    table.Steps[level].LatStep =
        static_cast<double>(static_cast<long double>(table.Steps[level - 1].LatStep) * factor);
  }
  return table;
}
} // namespace

void CLocator::InitConstants()
{
  // A function-local static is initialised only once, even when several threads call this, and is
  // then copied into each object.
  static const CMaidenheadStepTable Table = BuildMaidenheadSteps();
  std::copy(std::begin(Table.Steps), std::end(Table.Steps), std::begin(MaidenheadSteps));
  DegToRad = DegToRadValue;
  RadToDeg = RadToDegValue;
  ScaleFactor = NationalGridScaleFactor;
  OriginLonDeg = NationalGridOriginLonDeg;
  OriginLonRad = NationalGridOriginLonRad;
  OriginLatDeg = NationalGridOriginLatDeg;
  AiryA = AiryAMetres;
  AiryB = AiryBMetres;
  AiryE2 = AiryE2Value;
  AiryEp2 = AiryEp2Value;
  AiryN = AiryNValue;
  OriginMeridianArc = NationalGridOriginMeridianArcMetres;
  Wgs84A = Wgs84AMetres;
  Wgs84B = Wgs84BMetres;
  Wgs84E2 = Wgs84E2Value;
}
