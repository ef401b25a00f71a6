// Draws a map: the raster layers, Natural Earth's land, sea, coasts and
// borders, the grids, the sites, Home, the location and the path, a scale bar
// and the attribution, all through one painter so that the window and
// vorlane-cli --map give the same image for the same inputs. Failures are
// values: a layer that cannot be drawn is left out and Problems() says why.
#pragma once

#include "map/MapScene.h"
#include "map/MapViewport.h"

#include <string>
#include <vector>

class CMapTileSource;
class QPainter;

// The raster sources a map may draw; any may be absent.
struct CMapRasters
{
  CMapTileSource* Relief = nullptr;
  CMapTileSource* Online = nullptr;
  CMapTileSource* MbTiles = nullptr;
};

class CMapRenderer
{
public:
  // naturalEarthFolder: where the shipped Natural Earth files are.
  explicit CMapRenderer(std::string naturalEarthFolder);
  ~CMapRenderer();
  CMapRenderer(const CMapRenderer&) = delete;
  CMapRenderer& operator=(const CMapRenderer&) = delete;

  // Paints view.Width() x view.Height() pixels from the painter's origin.
  void Draw(QPainter& painter, const CMapViewport& view, const CMapScene& scene, const CMapRasters& rasters);
  // Why something was left out of the last Draw; empty when everything drew.
  const std::vector<std::string>& Problems() const;

private:
  struct CState;
  CState* State;
};

class QImage;
// One whole image of the view, as vorlane-cli writes it and the tests probe it.
QImage RenderMapImage(CMapRenderer& renderer, const CMapViewport& view, const CMapScene& scene,
                      const CMapRasters& rasters);
