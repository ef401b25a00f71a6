// The ticks along one axis of a plot: a step of 1, 2 or 5 times a power of
// ten giving about a target number of ticks over the span, the tick values
// from low to high, and their labels with as many decimals as the step
// needs, so neighbouring labels always differ. Values are in the axis's own
// unit (km, miles, m, ft); labels are written without the locale. A span
// that is not positive gets a step of 1; nothing fails.
#pragma once

#include <string>
#include <vector>

// About this many ticks along an axis.
inline constexpr int AxisTickTarget = 6;

double AxisTickStep(double span, int target = AxisTickTarget);
// Decimals that tell ticks step apart: 0 for steps of 1 and more.
int AxisTickDecimals(double step);
// Every multiple of step from low up to high (both within a thousandth of a
// step), at most a few more than the target.
std::vector<double> AxisTicks(double low, double high, double step);
std::string AxisTickText(double value, int decimals);
