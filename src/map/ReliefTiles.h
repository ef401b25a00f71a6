// Shaded relief for the map from the elevation files of the terrain folder
// (GTOPO30, SRTM, GeoTIFF, ASCII grids: whatever CTerrainSources reads),
// lit from the north-west 45 degrees up. Heights are looked up on a grid
// every ReliefSampleStepPx pixels and the shading is interpolated between
// them; slopes are exaggerated more the further out the zoom, so hills still
// show. A pixel is grey at ReliefOpacity over land, clear over the sea (flat:
// nothing to shade) and where no file has a height. Tiles are made on a
// worker thread and kept in memory (ReliefMemoryTiles, 256 KiB each); below
// MinReliefZoom there is no relief (a tile would span too many terrain files).
// A folder that gives no height anywhere just gives no tiles.
#pragma once

#include "map/MapTileSource.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class CMapTileWorker;
class CTerrainSources;

inline constexpr int ReliefSampleStepPx = 4;
inline constexpr int MinReliefZoom = 5;
inline constexpr std::size_t ReliefMemoryTiles = 192; // 48 MiB
inline constexpr double ReliefOpacity = 0.5;

// One tile, z x y in the XYZ scheme; nullopt when no pixel of it has a height.
std::optional<QImage> MakeReliefTile(CTerrainSources& terrain, int z, int x, int y,
                                     int stepPx = ReliefSampleStepPx);

class CReliefTileSource : public CMapTileSource
{
public:
  explicit CReliefTileSource(std::string folder);
  ~CReliefTileSource() override;

  std::optional<QImage> Tile(const CMapTileSpot& spot) override;
  void WaitForPending(std::chrono::milliseconds limit) override;
  std::string Problem() const override;

private:
  std::unique_ptr<CMapTileWorker> Worker;
};
