// Natural Earth's land and country outlines as the map draws them, read from
// the TopoJSON files of world-atlas (data/naturalearth) through GDAL. Points
// are kept in unit Web Mercator (x and y 0..1 over the world, y down), so a
// view only scales and shifts them. Reading is bounded (file size, rings,
// points); a missing or damaged file is a value: Problem says why and the
// shapes are empty.
#pragma once

#include "map/MapProjection.h"

#include <cstddef>
#include <string>
#include <vector>

// The three detail levels, finest last, and the zoom from which each is used.
struct CNaturalEarthLevel
{
  const char* FileName;
  int FromZoom;
};
inline constexpr CNaturalEarthLevel NaturalEarthLevels[] = {
    {"countries-110m.json", 1},
    {"countries-50m.json", 4},
    {"countries-10m.json", 7},
};
inline constexpr char NaturalEarthFolderName[] = "naturalearth";
// Larger files are refused unread; the 10m file is about 3.7 MB.
inline constexpr std::size_t NaturalEarthMaxFileBytes = 32u << 20;
inline constexpr std::size_t NaturalEarthMaxPoints = 4u << 20;

struct CMapRing
{
  std::vector<CMapPixel> Points; // unit Mercator, closed implicitly
  double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
};

struct CNaturalEarth
{
  std::string Problem; // empty when read
  std::vector<CMapRing> Land;      // outer rings and holes: fill even-odd
  std::vector<CMapRing> Countries; // stroked: their shared edges are the borders
};

// Index into NaturalEarthLevels for a zoom.
int NaturalEarthLevelFor(int zoom);
CNaturalEarth ReadNaturalEarth(const std::string& file);
// Reads TopoJSON bytes already in memory (the fuzzer's way in).
CNaturalEarth ReadNaturalEarthBytes(const std::string& bytes);
// The folder of the shipped files, found like the other data files; empty when none is.
std::string FindNaturalEarthFolder();
