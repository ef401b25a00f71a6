#include "rotator/RotatorBearing.h"

#include "locator/FixedText.h"

#include <cmath>

namespace
{
constexpr int BearingPrecision = 4; // significant digits of the bearing labels
constexpr int BearingDecimals = 1;
constexpr double FullCircle = 360.0;
} // namespace

double RotatorBearing(double bearingDegrees)
{
  const double rounded = FixedRound(bearingDegrees, BearingPrecision, BearingDecimals);
  return rounded >= FullCircle ? 0.0 : rounded;
}
