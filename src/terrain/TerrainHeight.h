// What a terrain height means: land at so many whole metres above mean sea
// level, sea (a tile's own void/NODATA value, whatever number it uses), or
// no height at all (no source has the position). Callers read Kind; Metres
// holds only for Land. Nothing here fails.
#pragma once

#include <string>

// The bare value the GTOPO30 readers give when no height could be read at
// all, in metres; the terrain folder's older callers still compare with it.
inline constexpr int NoHeight = -10000;

enum class EHeightKind
{
  Land,
  Sea,
  None,
};

struct CTerrainHeight
{
  EHeightKind Kind = EHeightKind::None;
  int Metres = 0; // above mean sea level, for Land
  // Metres before rounding, as interpolated between the posts, for Land:
  // for figures computed from many heights, which rounding would skew.
  double Interpolated = 0.0;
  // Where it came from: the tile's file name ("N51W001.hgt"), "GTOPO30 " and
  // the catalogue name ("GTOPO30 W020N90"), or empty for None.
  std::string Source;
  // The bare value as the GTOPO30 readers give it: Metres for Land, the
  // serving tile's NODATA value for Sea, NoHeight for None.
  int Height = NoHeight;
};
