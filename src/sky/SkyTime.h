// UTC instants for the sun and moon: whole seconds since 1970-01-01T00:00Z
// (leap seconds not counted, as POSIX counts them), read from and written as
// ISO 8601 texts, and turned into the Julian days of the ephemeris (UT and
// Terrestrial Time through a table of Delta T). Instants are accepted in
// SkyFirstYear..SkyLastYear, where the table and the lunar theory hold.
// A text that does not read is a value: false with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using UtcSeconds = std::int64_t;

inline constexpr int SkyFirstYear = 1900;
inline constexpr int SkyLastYear = 2099;
inline constexpr UtcSeconds SecondsPerDay = 86400;
// Julian day of 1970-01-01T00:00Z.
inline constexpr double UnixEpochJulianDay = 2440587.5;

// "2026-03-20", "2026-03-20T06:04", "2026-03-20T06:04:12", each with an
// optional fraction of a second (rounded to the nearest), and "Z" or
// "+00:00" at the end (the date alone: midnight). A blank may stand for the
// "T". Other offsets are refused: the instant must be given in UTC.
bool ReadUtcTime(std::string_view text, UtcSeconds& instant, std::string& reason);

// "2026-03-20T06:04:12Z".
std::string UtcTimeText(UtcSeconds instant);
// "06:04" (hours and minutes, rounded down, of the UTC day).
std::string UtcClockText(UtcSeconds instant);

// Midnight UTC that starts the instant's day.
UtcSeconds UtcDayStart(UtcSeconds instant);
// The system clock, to the second.
UtcSeconds UtcNow();

inline double JulianDayUt(double instant) { return UnixEpochJulianDay + instant / SecondsPerDay; }
// Terrestrial Time minus UT, seconds, for the instant's year (interpolated
// between tabulated years; a few seconds out at most in the coming decades).
double DeltaTSeconds(double instant);
