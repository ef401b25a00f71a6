/*
 * Turns heights, ranges and bearings into display texts. The int HeightText sorts a value into a
 * CTerrainHeight kind and passes it to the kind overload, which gives a fixed text for no data or
 * sea and whole metres or feet for land; ranges and bearings go through FixedText to one decimal.
 */
#include "convert/ResultTexts.h"

#include "locator/FixedText.h"

#include <cmath>

namespace
{

std::string LandHeightText(int metres, bool metric)
{
  if (metric)
    return std::to_string(metres) + " m";
  // Product and sum in extended precision, rounded to a double, then floored.
  const double feet =
      static_cast<double>(static_cast<long double>(metres) * FeetPerMetre + 0.5L);
  // Adding 0.5 before the floor rounds halves up: 32.5 ft gives 33, and -3.5 ft gives -3.
  return std::to_string(static_cast<long long>(std::floor(feet))) + " ft";
}

} // namespace

std::string HeightText(const CTerrainHeight& height, bool metric)
{
  switch (height.Kind)
  {
  case EHeightKind::None:
    return NoDataText;
  case EHeightKind::Sea:
    return SeaText;
  case EHeightKind::Land:
    break;
  }
  return LandHeightText(height.Metres, metric);
}

std::string HeightText(int height, bool metric)
{
  CTerrainHeight kind;
  kind.Kind = height == NoHeight    ? EHeightKind::None
              : height == SeaHeight ? EHeightKind::Sea
                                    : EHeightKind::Land;
  kind.Metres = height;
  return HeightText(kind, metric);
}

std::string RangeText(double rangeKm, bool imperial)
{
  const double range = imperial ? rangeKm * MilesPerKilometre : rangeKm;
  return FixedText(range, RangePrecision, RangeDecimals) + (imperial ? " miles" : " km");
}

std::string BearingText(double degrees)
{
  constexpr double FullTurn = 360.0; // degrees
  // Rounded as the text will be: 359.96 gives 360.0 and is written 0.0, while 359.94 stays 359.9.
  if (FixedRound(degrees, BearingPrecision, RangeDecimals) >= FullTurn)
    degrees = 0.0; // within half a tenth of a full turn
  return FixedText(degrees, BearingPrecision, RangeDecimals);
}
