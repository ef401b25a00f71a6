// The texts the window shows for a height, a range and a bearing, which
// vorlane-cli prints as its height and range fields too. Heights are whole
// metres (sea and no height have their own texts), ranges kilometres,
// bearings degrees. Every value has a text; nothing fails.
#pragma once

#include "locator/Units.h"
#include "terrain/TerrainHeight.h"

#include <string>

// Digits of the range and bearing texts (significant, decimals).
inline constexpr int RangePrecision = 7;
inline constexpr int BearingPrecision = 4;
inline constexpr int RangeDecimals = 1;
// Height values of special meaning, metres.
inline constexpr int SeaHeight = -9999;

inline const std::string NoDataText = "No Data";
inline const std::string SeaText = "Sea";

// Height as the Height field shows it, from its kind: "No Data", "Sea",
// whole metres " m" or whole feet " ft" (halves up).
std::string HeightText(const CTerrainHeight& height, bool metric);
// The same for a bare GTOPO30 value, where NoHeight and SeaHeight (-9999)
// are the only values of special meaning.
std::string HeightText(int height, bool metric);

// The range label's value after "Range ": kilometres, or miles when
// imperial, to one decimal, with its unit.
std::string RangeText(double rangeKm, bool imperial);

// A bearing label's value between its word and " deg": "31.2", "212.0";
// 0.0 up to 359.9. A bearing just short of a full turn rounds to 0.0, never
// to 360.0: both name north, and the labels write it one way.
std::string BearingText(double degrees);
