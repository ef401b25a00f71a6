// Degrees-minutes-seconds notation of the location record:
// "d m s N/S d m s E/W", latitude first.
#include "locator/DmsAngle.h"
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
constexpr long double MinutesPerDegree = 60.0L;
constexpr long double SecondsPerDegree = 3600.0L;
constexpr double MinutesPerDegreeD = 60.0;
constexpr double SecondsPerDegreeD = 3600.0;

constexpr int DegreesLatDigits = 2;
constexpr int DegreesLonDigits = 3;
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
  // Rounded once, in tenths, when the fast rounding takes the seconds
  // (always, for a position on Earth); else Seconds as FixedRound gives it.
  bool HasTenths;
  int Tenths;
  double Seconds;
};

constexpr int TenthsPerMinute = 600;

// Splits a non-negative angle for writing; seconds that would be written as
// 60.0 carry into the minutes, and 60 minutes into the degrees.
CDmsParts SplitAngle(double value)
{
  CDmsParts parts{};
  parts.Degrees = std::floor(value);
  parts.Minutes = std::floor((value - parts.Degrees) * MinutesPerDegreeD);
  const double seconds =
      (value - parts.Degrees - parts.Minutes * (1.0 / MinutesPerDegreeD)) * SecondsPerDegreeD;
  std::uint64_t units = 0;
  int places = 0;
  if (!(seconds > 0.0))
  {
    // A hair below zero rounds to zero, or is taken as zero.
    parts.HasTenths = true;
  }
  else if (FixedRoundUnits(seconds, SecondsDigits, SecondsDecimals, units, places) &&
           places == SecondsDecimals && units <= TenthsPerMinute)
  {
    parts.HasTenths = true;
    parts.Tenths = static_cast<int>(units);
  }
  else
  {
    parts.Seconds = FixedRound(seconds, SecondsDigits, SecondsDecimals);
  }
  if (parts.HasTenths ? parts.Tenths >= TenthsPerMinute
                      : parts.Seconds >= SecondsPerDegreeD / MinutesPerDegreeD)
  {
    parts.Tenths = 0;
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

// A whole number below 1000, not negative, in plain digits.
char* WriteSmallWhole(int value, char* p)
{
  constexpr int Ten = 10;
  if (value >= Ten * Ten)
    *p++ = static_cast<char>('0' + value / (Ten * Ten));
  if (value >= Ten)
    *p++ = static_cast<char>('0' + value / Ten % Ten);
  *p++ = static_cast<char>('0' + value % Ten);
  return p;
}

// One angle as "d m s.s", each part as FixedTextTo writes it; degreesDigits
// is 2 or 3.
char* WriteParts(const CDmsParts& parts, int degreesDigits, char* p)
{
  // Degrees with no more digits than the precision are written whole.
  constexpr double DegreesLimits[] = {1.0, 10.0, 100.0, 1000.0};
  if (parts.Degrees < DegreesLimits[degreesDigits])
    p = WriteSmallWhole(static_cast<int>(parts.Degrees), p);
  else
    p += FixedTextTo(parts.Degrees, degreesDigits, 0, p);
  *p++ = ' ';
  p = WriteSmallWhole(static_cast<int>(parts.Minutes), p);
  *p++ = ' ';
  if (!parts.HasTenths)
    return p + FixedTextTo(parts.Seconds, SecondsDigits, SecondsDecimals, p);
  constexpr int TenthsPerSecond = 10;
  p = WriteSmallWhole(parts.Tenths / TenthsPerSecond, p);
  *p++ = '.';
  *p++ = static_cast<char>('0' + parts.Tenths % TenthsPerSecond);
  return p;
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
  p = WriteParts(lat, DegreesLatDigits, p);
  literal(Latitude >= 0 ? " N   " : " S   ");
  p = WriteParts(lon, DegreesLonDigits, p);
  literal(Longitude >= 0 ? " E" : " W");
  return static_cast<int>(p - out);
}
