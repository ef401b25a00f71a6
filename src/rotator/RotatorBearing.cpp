/*
 * Rounds bearings to the one-decimal value sent to a rotator, folding 360.0 to 0.0. It derives
 * long-path azimuths by that same rounding, measures the smaller angle between two azimuths to
 * decide whether a turn is worth sending, and reads typed azimuths into the same form.
 */
#include "rotator/RotatorBearing.h"

#include "locator/FixedText.h"
#include "locator/TextScan.h"

#include <charconv>
#include <system_error>
#include <cmath>

namespace
{
constexpr int BearingPrecision = 4; // significant digits of the bearing labels
constexpr int BearingDecimals = 1;
constexpr double FullCircle = 360.0;
} // namespace

double RotatorBearing(double bearingDegrees)
{
  // Four significant digits with one decimal covers 0.0 to 360.0. For example, 359.96 rounds to
  // 360.0, which is sent as 0.0.
  const double rounded = FixedRound(bearingDegrees, BearingPrecision, BearingDecimals);
  return rounded >= FullCircle ? 0.0 : rounded;
}

double LongPathAzimuth(double bearingDegrees)
{
  // For example, 270 plus 180 is 450, which fmod brings to 90.
  return RotatorBearing(std::fmod(bearingDegrees + FullCircle / 2.0, FullCircle));
}

double AzimuthGap(double aDegrees, double bDegrees)
{
  // Turns are folded before the smaller side is taken. For -90 and 270, the difference of 360
  // folds to 0. For 10 and 350, the gap of 340 becomes 20.
  const double gap = std::fmod(std::fabs(aDegrees - bDegrees), FullCircle);
  return gap > FullCircle / 2.0 ? FullCircle - gap : gap;
}

bool TurnWorthSending(bool positionKnown, double positionDeg, double targetDeg, double thresholdDeg)
{
  return !positionKnown || AzimuthGap(positionDeg, targetDeg) >= thresholdDeg;
}

bool ReadAzimuth(std::string_view text, double& degrees, std::string& error)
{
  const std::string_view trimmed = TrimAsciiBlanks(text);
  // Digits and one point only: from_chars alone would take "1e3" and "inf".
  const bool plain = !trimmed.empty() && trimmed.find_first_not_of("0123456789.") == std::string_view::npos;
  double value = 0.0;
  const auto read = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (!plain || read.ec != std::errc() || read.ptr != trimmed.data() + trimmed.size())
  {
    error = "not an azimuth in degrees: \"" + std::string(trimmed) + "\"";
    return false;
  }
  // A minus sign cannot pass the check above, so only 0 to 360 gets here; 360 then becomes 0.0.
  if (value > FullCircle)
  {
    error = "azimuth beyond 360 degrees: " + std::string(trimmed);
    return false;
  }
  degrees = RotatorBearing(value);
  return true;
}
