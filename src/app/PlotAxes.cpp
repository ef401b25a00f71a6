#include "app/PlotAxes.h"

#include "locator/FixedText.h"

#include <algorithm>
#include <cmath>

namespace
{
// A tick this close to an end, in steps, still counts as on the axis.
constexpr double EndSlack = 1e-3;
// Never more ticks than this, whatever the arguments.
constexpr int MaxTicks = 1000;
} // namespace

double AxisTickStep(double span, int target)
{
  if (!(span > 0.0) || !std::isfinite(span) || target < 1)
    return 1.0;
  const double raw = span / target;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double f : {1.0, 2.0, 5.0})
    if (raw <= f * power * (1.0 + 1e-9))
      return f * power;
  return 10.0 * power;
}

int AxisTickDecimals(double step)
{
  if (!(step > 0.0) || step >= 1.0)
    return 0;
  // 0.5 -> 1, 0.02 -> 2, 0.001 -> 3; the step is a rounded power of ten
  // times 1, 2 or 5, so its leading digit sits at -floor(log10(step)).
  const int decimals = static_cast<int>(-std::floor(std::log10(step) + 1e-9));
  return std::clamp(decimals, 0, FixedTextMaxDecimals);
}

std::vector<double> AxisTicks(double low, double high, double step)
{
  std::vector<double> ticks;
  if (!(step > 0.0) || !std::isfinite(low) || !std::isfinite(high) || high < low)
    return ticks;
  const double first = std::ceil(low / step - EndSlack);
  for (int i = 0; i < MaxTicks; ++i)
  {
    // Multiplied, not summed, so the error does not grow along the axis.
    const double value = (first + i) * step;
    if (value > high + step * EndSlack)
      break;
    ticks.push_back(value);
  }
  return ticks;
}

std::string AxisTickText(double value, int decimals)
{
  std::string text = FixedText(value, FixedTextMaxPrecision, decimals);
  // -0 and -0.00 read as zero.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);
  return text;
}
