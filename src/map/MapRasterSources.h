// The map's raster tile sources, made from the options in one place for the
// window and vorlane-cli: shaded relief from the elevation files of the
// folder, an MBTiles file of the folder, and online XYZ tiles when an address
// template is chosen (off by default).
//
// Use: make one on the thread that paints (it needs a QCoreApplication for
// online tiles), give Rasters() to CMapRenderer::Draw, and repaint whenever
// the arrival callback fires. A one-off render (vorlane-cli) draws once, calls
// WaitForPending (it runs an event loop until the view's tiles are in or the
// limit passes) and draws again. Changed options: make a new one.
//
// Failures are values: a source asked for but unusable (a damaged MBTiles
// file, a bad address template) is still made and its Problem() says why;
// Problems() gathers every source's.
#pragma once

#include "map/MapRenderer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMapTileSource;

struct CMapRasterOptions
{
  // The terrain folder: its elevation files give the relief, its first
  // *.mbtiles file (by name) the offline tiles. Empty: neither.
  std::string Folder;
  bool Relief = true;
  bool MbTiles = true;
  // An http or https address with {z}, {x} and {y}; empty: no online tiles.
  std::string OnlineTemplate;
  // Shown on the map under online tiles; empty: the server's host name.
  std::string OnlineAttribution;
  // Where online tiles are kept between runs; empty: memory only.
  std::string CacheFolder;
};

class CMapRasterSources
{
public:
  explicit CMapRasterSources(const CMapRasterOptions& options);
  ~CMapRasterSources();
  CMapRasterSources(const CMapRasterSources&) = delete;
  CMapRasterSources& operator=(const CMapRasterSources&) = delete;

  // Null pointers for the sources not made; valid while this object lives.
  CMapRasters Rasters() const;
  // Called on this object's thread whenever any source has a new tile ready.
  void SetTileArrived(std::function<void()> arrived);
  // Every source's pending tiles in, or the limit passed (shared by all).
  void WaitForPending(std::chrono::milliseconds limit);
  // Each source's current problem, for the status line; empty when none.
  std::vector<std::string> Problems() const;

private:
  std::unique_ptr<CMapTileSource> ReliefSource;
  std::unique_ptr<CMapTileSource> OnlineSource;
  std::unique_ptr<CMapTileSource> MbTilesSource;
};
