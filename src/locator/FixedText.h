// FixedText: the one number-to-text rule of the decimal-degree and
// degrees-minutes-seconds writers and of the range and bearing labels.
// A value is rounded half away from zero (on its exact binary value) to at
// most `precision` significant digits and at most `decimals` places, then
// written in fixed notation with exactly `decimals` places ("." as the point,
// no grouping). Values whose integer part needs more than `precision` digits
// are written in exponent form; non-finite values as "NAN", "INF" or "-INF".
// Never fails and never allocates more than a short string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// Largest number of decimals written, and of significant digits kept; more
// are taken as this many (a double holds no more).
inline constexpr int FixedTextMaxDecimals = 18;
inline constexpr int FixedTextMaxPrecision = 18;
// Room for any text FixedText writes: sign, 18 digits, point, 18 decimals,
// or an exponent form.
inline constexpr int FixedTextMaxLength = 48;

std::string FixedText(double value, int precision, int decimals);

// The same text written into `out` (at least FixedTextMaxLength characters,
// not terminated); returns its length. For writers that build a longer text.
int FixedTextTo(double value, int precision, int decimals, char* out);

// The value FixedText writes, as a double (the same rounding), so callers can
// see what a number will look like before writing it (e.g. 59.96 -> 60.0).
double FixedRound(double value, int precision, int decimals);

// Powers of ten up to the largest decimal count, each exact in a double.
inline constexpr double FixedTextPowersOfTen[FixedTextMaxDecimals + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16, 1e17, 1e18};

// The rounding half up of a value scaled to whole units (magnitude * 10^places
// worked out in doubles) when that is decided without exact arithmetic: below
// 2^32, scaled + 1/2 lies within 2^-20 of its exact value (two roundings of
// at most 2^-21 each), so where its fraction is further than that from a
// whole number its whole part is the exact rounding. False near a whole
// number (every exact tie is) and beyond 2^32: the exact road decides.
inline bool QuickRoundUnits(double scaled, std::uint64_t& units)
{
  constexpr double QuickLimit = 4294967296.0; // 2^32
  constexpr double QuickMargin = 1.0 / (1 << 20);
  if (!(scaled < QuickLimit))
    return false;
  const double lifted = scaled + 0.5;
  const auto whole = static_cast<std::uint64_t>(lifted);
  const double cut = lifted - static_cast<double>(whole);
  if (!(cut > QuickMargin && cut < 1.0 - QuickMargin))
    return false;
  units = whole;
  return true;
}

// FixedRound's rounding of a magnitude (not negative) as a whole count of
// 10^-places, where places is `decimals` or fewer when the precision binds,
// for writers that test the rounded value before writing it and would
// otherwise round twice. False, with nothing set, for zero, subnormal,
// huge or non-finite magnitudes: those take FixedRound and FixedTextTo.
bool FixedRoundUnitsOfAny(double magnitude, int precision, int decimals, std::uint64_t& units,
                          int& places);

// The same, inline for the angles' usual case (1 to 999, its digits within
// the precision, far from a tie); FixedRoundUnitsOfAny takes the rest.
inline bool FixedRoundUnits(double magnitude, int precision, int decimals, std::uint64_t& units,
                            int& places)
{
  constexpr double Ten = 10.0;
  constexpr double Hundred = 100.0;
  constexpr double Thousand = 1000.0;
  // Three digits of precision at least: the whole part always fits.
  constexpr int LeastPrecision = 3;
  if (magnitude >= 1.0 && magnitude < Thousand && precision >= LeastPrecision &&
      precision <= FixedTextMaxPrecision && decimals >= 0 && decimals <= FixedTextMaxDecimals)
  {
    const int lead = magnitude >= Hundred ? 2 : magnitude >= Ten ? 1 : 0;
    const int kept = std::min(decimals, precision - 1 - lead);
    if (QuickRoundUnits(magnitude * FixedTextPowersOfTen[kept], units))
    {
      places = kept;
      return true;
    }
  }
  return FixedRoundUnitsOfAny(magnitude, precision, decimals, units, places);
}
