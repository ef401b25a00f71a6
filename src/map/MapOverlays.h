// The lines and labels of the map's overlays for one view, in image pixels:
// the Maidenhead fields, squares and subsquares (straight on this
// projection), the OS National Grid and the Irish Grid (curved: sampled in
// grid metres and projected point by point, only within each grid's area),
// and the great-circle path. Which levels show depends on how many pixels a
// cell spans, so lines and labels come and go with the zoom. Nothing here
// fails: a grid PROJ cannot transform leaves its overlay empty with Problem set.
#pragma once

#include "map/MapViewport.h"

#include <string>
#include <vector>

struct CMapLine
{
  std::vector<CMapPixel> Points;
  int Weight = 0; // 0 the finest level shown, higher the coarser ones
};

struct CMapLabel
{
  std::string Text;
  CMapPixel At;       // where the text's box is anchored
  bool Centred = false; // centred on At, else its bottom-left corner a little above-right of At
  int Weight = 0;
};

struct CMapOverlay
{
  std::vector<CMapLine> Lines;
  std::vector<CMapLabel> Labels;
  std::string Problem;
};

// A level's lines show when its cells span this many pixels, its labels from the second figure.
inline constexpr double MapGridMinCellPx = 8.0;
inline constexpr double MapMaidenheadMinCellPx = 20.0;
inline constexpr double MapGridLabelCellPx = 80.0;
// Grid lines are straight to well under a pixel between samples this far apart.
inline constexpr double MapGridSamplePx = 96.0;
// More lines than this in one level and the level is left out (the next coarser one shows).
inline constexpr int MapGridMaxLinesPerLevel = 400;

CMapOverlay MaidenheadOverlay(const CMapViewport& view);
CMapOverlay NationalGridOverlay(const CMapViewport& view);
CMapOverlay IrishGridOverlay(const CMapViewport& view);

// The great circle from `from` to `to` on the sphere of the range and
// bearing, or with longPath the rest of that circle (from `from` the other
// way round to `to`); unbroken across 180 degrees and given once for every
// copy of the world the view shows, densest where it is in view.
std::vector<CMapLine> GreatCircleLines(const CMapViewport& view, CMapLatLon from, CMapLatLon to,
                                       bool longPath);
