// FixedText: the one number-to-text rule of the decimal-degree and
// degrees-minutes-seconds writers and of the range and bearing labels.
// A value is rounded half away from zero (on its exact binary value) to at
// most `precision` significant digits and at most `decimals` places, then
// written in fixed notation with exactly `decimals` places ("." as the point,
// no grouping). Values whose integer part needs more than `precision` digits
// are written in exponent form; non-finite values as "NAN", "INF" or "-INF".
// Never fails and never allocates more than a short string.
#pragma once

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

// FixedRound's rounding of a magnitude (not negative) as a whole count of
// 10^-places, where places is `decimals` or fewer when the precision binds,
// for writers that test the rounded value before writing it and would
// otherwise round twice. False, with nothing set, for zero, subnormal,
// huge or non-finite magnitudes: those take FixedRound and FixedTextTo.
bool FixedRoundUnits(double magnitude, int precision, int decimals, std::uint64_t& units,
                     int& places);
