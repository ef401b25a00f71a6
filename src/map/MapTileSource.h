// A source of 256-pixel raster map tiles in the XYZ scheme: shaded relief,
// online tiles, an MBTiles file. Tile() never waits on the network or on
// heavy work: it gives what is ready, starts what is missing, and calls the
// arrival callback (on the thread that owns the source) once more is ready.
// Failures are values: Problem() says why a tile could not be drawn, for the
// status line; the map draws the rest.
#pragma once

#include "map/MapViewport.h"

#include <QImage>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class CMapTileSource
{
public:
  virtual ~CMapTileSource() = default;
  // Nothing when the tile is not ready yet (it is now asked for) or there is none.
  virtual std::optional<QImage> Tile(const CMapTileSpot& spot) = 0;
  // For one-off renders: waits until every tile asked for is ready or failed, or the limit passes.
  virtual void WaitForPending(std::chrono::milliseconds limit) = 0;
  virtual std::string Attribution() const { return {}; }
  virtual std::string Problem() const = 0;
  void SetTileArrived(std::function<void()> arrived) { Arrived = std::move(arrived); }

protected:
  void TileArrived() const
  {
    if (Arrived)
      Arrived();
  }

private:
  std::function<void()> Arrived;
};
