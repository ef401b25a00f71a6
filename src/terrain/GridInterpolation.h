// The height at a position from the four grid points around it, as every
// GTOPO30 reading takes it: an inverse-distance mean of the land points, in
// whole metres (halves up). Positions in degrees, heights in metres; sea
// (the tile's NODATA value) or none (NoHeight) when no land point has one.
#pragma once

#include "terrain/Gtopo30Grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Halves up, as every height the readers give.
inline int RoundHeight(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// The diagonal of a grid cell, kept for the last spacing asked for: hypot is
// dear, and a run of heights seldom leaves one tile's spacing.
class CCellDiagonal
{
public:
  double Of(double xDim, double yDim)
  {
    if (!(xDim == XDim && yDim == YDim))
    {
      XDim = xDim;
      YDim = yDim;
      Length = std::hypot(xDim, yDim);
    }
    return Length;
  }

private:
  double XDim = std::numeric_limits<double>::quiet_NaN();
  double YDim = std::numeric_limits<double>::quiet_NaN();
  double Length = std::numeric_limits<double>::quiet_NaN();
};

// A height as the grid gives it: its kind, and the bare value (metres for
// land, the NODATA value for sea, NoHeight for none); for land also the
// mean before rounding, metres.
struct CGridHeight
{
  EHeightKind Kind = EHeightKind::None;
  int Value = NoHeight;
  double Interpolated = 0.0;
};

// What one grid point's value means under the header read last.
inline CGridHeight GridPointHeight(int value, const CTerrainHeader& header)
{
  if (value == NoHeight)
    return {EHeightKind::None, value, 0.0};
  return {value == header.NoData ? EHeightKind::Sea : EHeightKind::Land, value,
          static_cast<double>(value)};
}

// lookup(lat, lon) gives a grid point's height and moves the position onto
// that point; it may load another tile, so header is read only after the
// first lookup (pass the reader's own header member, not a copy).
// Inlined into each reader, so that its lookup inlines into the four calls.
template <class TLookup>
[[gnu::always_inline]] inline CGridHeight InterpolateGridHeight(double lat, double lon, const CTerrainHeader& header,
                          CCellDiagonal& diagonal, TLookup lookup)
{
  constexpr int Neighbours = 4;
  double nLat[Neighbours] = {lat, 0.0, 0.0, 0.0};
  double nLon[Neighbours] = {lon, 0.0, 0.0, 0.0};
  int h[Neighbours];

  h[0] = lookup(nLat[0], nLon[0]);
  // The spacing of the tile that served the first point places the others.
  const double xDim = header.XDim;
  const double yDim = header.YDim;
  nLat[1] = lat;        nLon[1] = lon + xDim;
  nLat[2] = lat - yDim; nLon[2] = lon;
  nLat[3] = lat - yDim; nLon[3] = lon + xDim;
  for (int i = 1; i < Neighbours; ++i)
    h[i] = lookup(nLat[i], nLon[i]);

  const int noData = header.NoData;
  if (std::all_of(h, h + Neighbours, [&](int v) { return v == noData; }))
    return {EHeightKind::Sea, noData, 0.0};
  if (std::all_of(h, h + Neighbours, [](int v) { return v == NoHeight; }))
    return {EHeightKind::None, NoHeight, 0.0};

  const double maxDist = diagonal.Of(header.XDim, header.YDim);
  double weightedSum = 0.0;
  double totalWeight = 0.0;
  double landSum = 0.0;
  int landCount = 0;
  for (int i = 0; i < Neighbours; ++i)
  {
    if (h[i] == noData || h[i] == NoHeight)
      continue;
    const double dist = maxDist - std::hypot(lat - nLat[i], lon - nLon[i]);
    // Past a whole diagonal (a neighbour from a tile with another grid, or
    // rounding on a grid line) a point counts for nothing rather than
    // pulling the mean away from the others.
    const double weight = dist > 0.0 ? dist : 0.0;
    weightedSum += h[i] * weight;
    totalWeight += weight;
    landSum += h[i];
    ++landCount;
  }
  if (landCount == 0)
    return {EHeightKind::Sea, noData, 0.0};

  if (totalWeight > 0.0)
  {
    const double mean = weightedSum / totalWeight;
    if (std::isfinite(mean))
      return {EHeightKind::Land, RoundHeight(mean), mean};
  }
  const double mean = landSum / landCount;
  return {EHeightKind::Land, RoundHeight(mean), mean};
}
