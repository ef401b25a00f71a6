// Degrees-minutes-seconds notation of the location record:
// "d m s N/S d m s E/W", latitude first.
#include "locator/DmsAngle.h"
#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
constexpr long double MinutesPerDegree = 60.0L;
constexpr long double SecondsPerDegree = 3600.0L;
constexpr double MinutesPerDegreeD = 60.0;
constexpr double SecondsPerDegreeD = 3600.0;

constexpr int DegreesLatDigits = 2;
constexpr int DegreesLonDigits = 3;
constexpr int MinutesDigits = 2;
constexpr int SecondsDigits = 3;
constexpr int SecondsDecimals = 1;

// Reads one part ("51 28 40.5"), up to three numbers. Only the last number
// given may carry a fraction; a minus sign on the degrees turns the whole
// angle. Returns false for a text that must be rejected.
bool ReadAnglePart(std::string_view part, double& angle)
{
  CTextScan scan(part);
  double degrees = 0.0;
  double minutes = 0.0;
  float seconds = 0.0f;
  bool degreesFraction = false;
  bool minutesFraction = false;
  bool negative = false;
  bool ignored = false;

  if (scan.ReadWholeOrFraction(degrees, degreesFraction, negative))
  {
    if (scan.ReadWholeOrFraction(minutes, minutesFraction, ignored))
    {
      if (degreesFraction)
        return false;
      if (scan.ReadFloat(seconds) && minutesFraction)
        return false;
    }
  }
  angle = DmsToDegrees(degrees, negative, minutes, seconds);
  return true;
}

struct CDmsParts
{
  double Degrees;
  double Minutes;
  double Seconds; // already rounded the way it is written
};

// Splits a non-negative angle for writing; seconds that would be written as
// 60.0 carry into the minutes, and 60 minutes into the degrees.
CDmsParts SplitAngle(double value)
{
  CDmsParts parts{};
  parts.Degrees = std::floor(value);
  parts.Minutes = std::floor((value - parts.Degrees) * MinutesPerDegreeD);
  const double seconds =
      (value - parts.Degrees - parts.Minutes * (1.0 / MinutesPerDegreeD)) * SecondsPerDegreeD;
  parts.Seconds = FixedRound(seconds, SecondsDigits, SecondsDecimals);
  if (parts.Seconds >= SecondsPerDegreeD / MinutesPerDegreeD)
  {
    parts.Seconds = 0.0;
    parts.Minutes += 1.0;
  }
  if (parts.Minutes >= MinutesPerDegreeD)
  {
    parts.Minutes = 0.0;
    parts.Degrees += 1.0;
  }
  if (parts.Seconds < 0.0)
    parts.Seconds = 0.0;
  return parts;
}
} // namespace

double DmsToDegrees(double degrees, bool negative, double minutes, double seconds)
{
  const long double magnitude = static_cast<long double>(std::fabs(degrees)) +
                                static_cast<long double>(minutes) * (1.0L / MinutesPerDegree) +
                                static_cast<long double>(seconds) * (1.0L / SecondsPerDegree);
  const double angle = static_cast<double>(magnitude);
  return negative ? -angle : angle;
}

int CLocator::ParseDms()
{
  UpperCaseInPlace(Text);
  size_t p = Text.find('N');
  if (p == std::string::npos)
    p = Text.find('S');
  if (p == std::string::npos)
    return 0;
  size_t q = Text.find('E');
  if (q == std::string::npos)
    q = Text.find('W');
  if (q == std::string::npos)
    return 0;
  const bool south = Text[p] == 'S';
  const bool west = Text[q] == 'W';

  const std::string_view text = Text;
  // The longitude part runs from after the latitude letter for as many
  // characters as stand before the longitude letter; its scan stops at that letter.
  const std::string_view latPart = text.substr(0, p);
  const std::string_view lonPart = text.substr(p + 1, q);
  double latitude = 0.0;
  double longitude = 0.0;
  if (!ReadAnglePart(latPart, latitude) || !ReadAnglePart(lonPart, longitude))
    return 0;
  // Seconds beyond single precision, "NAN" or a run of digits too long for a
  // double give no position.
  if (!std::isfinite(latitude) || !std::isfinite(longitude))
    return 0;
  Latitude = south ? -latitude : latitude;
  Longitude = west ? -longitude : longitude;
  return 1;
}

std::string CLocator::GetDmsText() const
{
  char text[TextBufferBytes];
  return std::string(text, static_cast<size_t>(DmsTextTo(text)));
}

int CLocator::DmsTextTo(char* out) const
{
  static_assert(TextBufferBytes >= 12 * FixedTextMaxLength);
  char* p = out;
  auto literal = [&p](std::string_view word) { p = std::copy(word.begin(), word.end(), p); };
  if (!std::isfinite(Latitude) || !std::isfinite(Longitude))
  {
    literal(InvalidText);
    return static_cast<int>(p - out);
  }
  const CDmsParts lat = SplitAngle(std::fabs(Latitude));
  const CDmsParts lon = SplitAngle(std::fabs(Longitude));
  auto number = [&p](double value, int precision, int decimals) {
    p += FixedTextTo(value, precision, decimals, p);
  };
  number(lat.Degrees, DegreesLatDigits, 0);
  literal(" ");
  number(lat.Minutes, MinutesDigits, 0);
  literal(" ");
  number(lat.Seconds, SecondsDigits, SecondsDecimals);
  literal(Latitude >= 0 ? " N   " : " S   ");
  number(lon.Degrees, DegreesLonDigits, 0);
  literal(" ");
  number(lon.Minutes, MinutesDigits, 0);
  literal(" ");
  number(lon.Seconds, SecondsDigits, SecondsDecimals);
  literal(Longitude >= 0 ? " E" : " W");
  return static_cast<int>(p - out);
}
