/*
 * Turns ISO 8601 UTC texts into whole seconds since 1970 and back, finds the midnight that starts
 * an instant's day, and gives Delta T. ReadUtcTime checks the text's shape with Digits and only
 * then checks ranges, using chrono's year_month_day, before building the count from sys_days.
 * UtcTimeText goes through UtcDayStart so that instants before 1970 fall in the right day, and
 * UtcClockText cuts its result. DeltaTSeconds interpolates a table of decades linearly and clamps
 * at both ends.
 */
#include "sky/SkyTime.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace
{
using namespace std::chrono;

constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;

// Reads exactly count digits at text[pos]; false when they are not all digits.
bool Digits(std::string_view text, std::size_t pos, std::size_t count, int& value)
{
  // A run that would reach past the end is refused here, so no character beyond the text is read.
  if (pos + count > text.size())
    return false;
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i)
  {
    const char c = text[i];
    if (c < '0' || c > '9')
      return false;
    // The value builds left to right: "07" gives 0, then 7.
    value = value * 10 + (c - '0');
  }
  return true;
}

// It sets the reason and returns false, so each caller can end with return Fail(...).
bool Fail(std::string& reason, std::string why)
{
  reason = std::move(why);
  return false;
}

// Delta T in seconds at the start of each decade from 1900, then predicted
// beyond the present: the observed values of the IERS and the Astronomical
// Almanac, extrapolated as they advise.
constexpr int DeltaTFirstYear = 1900;
constexpr int DeltaTStepYears = 10;
constexpr std::array<double, 21> DeltaTTable = {
    -2.8, 10.4, 21.2, 24.0, 24.3, 29.1, 33.2, 40.2, 50.5, 56.9, 63.8,
    66.1, 69.4, 71.0, 73.0, 76.0, 80.0, 85.0, 91.0, 98.0, 106.0,
};
} // namespace

bool ReadUtcTime(std::string_view text, UtcSeconds& instant, std::string& reason)
{
  const std::string shape = "expected YYYY-MM-DD[THH:MM[:SS[.fff]]][Z]";
  int y = 0;
  int mo = 0;
  int d = 0;
  // The date part has a fixed width of ten characters, and a shorter text is refused before any
  // index is read.
  if (text.size() < 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, mo) ||
      text[7] != '-' || !Digits(text, 8, 2, d))
    return Fail(reason, "not an ISO 8601 time: " + shape);
  std::size_t pos = 10;
  int h = 0;
  int mi = 0;
  int s = 0;
  double fraction = 0.0;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' '))
  {
    // After HH is read, the ':' can only be tested once it is known to exist; pos + 3 >= size
    // means the text ends there.
    if (!Digits(text, pos + 1, 2, h) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
        !Digits(text, pos + 4, 2, mi))
      return Fail(reason, "not an ISO 8601 time of day: " + shape);
    // This skips the separator, HH, ':' and MM.
    pos += 6;
    if (pos < text.size() && text[pos] == ':')
    {
      if (!Digits(text, pos + 1, 2, s))
        return Fail(reason, "not an ISO 8601 time of day: " + shape);
      pos += 3;
      if (pos < text.size() && (text[pos] == '.' || text[pos] == ','))
      {
        // first marks where the digits start; if pos has not moved, the mark had no digits after
        // it.
        const std::size_t first = ++pos;
        double scale = 0.1;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        {
          // ".75" adds 0.7 and then 0.05.
          fraction += (text[pos] - '0') * scale;
          scale *= 0.1;
          ++pos;
        }
        if (pos == first)
          return Fail(reason, "no digits after the decimal mark of the seconds");
      }
    }
  }
  const std::string_view zone = text.substr(pos);
  // Only these spellings of UTC, or nothing at all, may follow the time.
  if (!zone.empty() && zone != "Z" && zone != "z" && zone != "+00:00" && zone != "+0000" &&
      zone != "+00")
  {
    if (zone[0] == '+' || zone[0] == '-')
      return Fail(reason, "the time must be given in UTC (Z or +00:00), not " + std::string(zone));
    return Fail(reason, "unexpected text after the time: " + std::string(zone));
  }
  if (y < SkyFirstYear || y > SkyLastYear)
    return Fail(reason, "year " + std::to_string(y) + " out of range " +
                            std::to_string(SkyFirstYear) + ".." + std::to_string(SkyLastYear));
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                            day{static_cast<unsigned>(d)}};
  // The month is checked on its own first, so a bad month gets its own reason and is not reported
  // as a bad day.
  if (!date.month().ok())
    return Fail(reason, "month " + std::to_string(mo) + " out of range 1..12");
  if (!date.ok())
    return Fail(reason, "day " + std::to_string(d) + " is not in that month");
  if (h > 23)
    return Fail(reason, "hour " + std::to_string(h) + " out of range 0..23");
  if (mi > 59)
    return Fail(reason, "minute " + std::to_string(mi) + " out of range 0..59");
  // Each field is two digits and so never negative; only the upper bounds need checking. A second
  // of 60 is refused.
  if (s > 59)
    return Fail(reason, "second " + std::to_string(s) + " out of range 0..59");
  const UtcSeconds days = sys_days(date).time_since_epoch().count();
  // A fraction of 0.5 or more adds a second: 06:04:12.5 gives the count for 06:04:13.
  instant = days * SecondsPerDay + h * SecondsPerHour + mi * SecondsPerMinute + s +
            (fraction >= 0.5 ? 1 : 0);
  return true;
}

std::string UtcTimeText(UtcSeconds instant)
{
  const UtcSeconds dayStart = UtcDayStart(instant);
  // dayStart is an exact multiple of a day, so the division is exact even for negative instants.
  const year_month_day date{sys_days{days{dayStart / SecondsPerDay}}};
  const auto inDay = static_cast<int>(instant - dayStart);
  char text[32];
  const int values[] = {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())), inDay / SecondsPerHour,
                        inDay % SecondsPerHour / SecondsPerMinute, inDay % SecondsPerMinute};
  const char separators[] = {'-', '-', 'T', ':', ':', 'Z'};
  char* out = text;
  for (int i = 0; i < 6; ++i)
  {
    const int width = i == 0 ? 4 : 2;
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, values[i]);
    // Zeros pad each value to its width: 6 becomes "06".
    for (auto n = result.ptr - digits; n < width; ++n)
      *out++ = '0';
    for (const char* p = digits; p < result.ptr; ++p)
      *out++ = *p;
    *out++ = separators[i];
  }
  return std::string(text, out);
}

std::string UtcClockText(UtcSeconds instant)
{
  // In "2026-03-20T06:04:12Z", characters 11 to 15 are "06:04".
  return UtcTimeText(instant).substr(11, 5);
}

UtcSeconds UtcDayStart(UtcSeconds instant)
{
  UtcSeconds days = instant / SecondsPerDay;
  // Division truncates toward zero, so a negative instant needs one more day taken off: -1 gives
  // day -1, and its start is -86400.
  if (instant % SecondsPerDay < 0)
    --days;
  return days * SecondsPerDay;
}

UtcSeconds UtcNow()
{
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

double DeltaTSeconds(double instant)
{
  // The year is estimated with the mean Gregorian year.
  const double years = 1970.0 + instant / (365.2425 * SecondsPerDay);
  const double place = (years - DeltaTFirstYear) / DeltaTStepYears;
  const double last = static_cast<double>(DeltaTTable.size() - 1);
  const double clamped = std::fmin(std::fmax(place, 0.0), last);
  // The index is capped at 19, so index + 1 stays inside the table. A year near 2025.0 gives place
  // 12.5, which is 69.4 + 0.5 × 1.6 = 70.2 s; years past 2100 get 106.0 s.
  const auto index = static_cast<std::size_t>(std::fmin(std::floor(clamped), last - 1));
  const double within = clamped - static_cast<double>(index);
  return DeltaTTable[index] + within * (DeltaTTable[index + 1] - DeltaTTable[index]);
}
