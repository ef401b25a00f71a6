// FixedText: the one number-to-text rule of the decimal-degree and
// degrees-minutes-seconds writers and of the range and bearing labels.
// A value is rounded half away from zero (on its exact binary value) to at
// most `precision` significant digits and at most `decimals` places, then
// written in fixed notation with exactly `decimals` places ("." as the point,
// no grouping). Values whose integer part needs more than `precision` digits
// are written in exponent form; non-finite values as "NAN", "INF" or "-INF".
// Never fails and never allocates more than a short string.
#pragma once

#include <string>

// Largest number of decimals written; more are taken as this many.
inline constexpr int FixedTextMaxDecimals = 18;

std::string FixedText(double value, int precision, int decimals);

// The value FixedText writes, as a double (the same rounding), so callers can
// see what a number will look like before writing it (e.g. 59.96 -> 60.0).
double FixedRound(double value, int precision, int decimals);
