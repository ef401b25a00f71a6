/*
 * Draws hillshade tiles from terrain heights. MakeReliefTile samples a grid of heights every
 * stepPx pixels with a one-node border around the tile. It shades each node from central
 * differences lit from the north-west, then bilinearly interpolates that shade over land pixels.
 * CReliefTileSource builds the terrain sources and the per-tile maker on a CMapTileWorker, which
 * does the queueing and caching.
 */
#include "map/ReliefTiles.h"

#include "map/MapProjection.h"
#include "map/MapTileWorker.h"
#include "terrain/TerrainSources.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace
{
// North-west light, 45 degrees up, as (east, north, up).
constexpr double LightEast = -0.5;
constexpr double LightNorth = 0.5;
// The light is (-0.5, 0.5, sqrt 0.5), whose squares sum to 1, so a flat node shades to about
// 0.707.
const double LightUp = std::sqrt(0.5);

// How much steeper slopes are drawn than they are: 1 from zoom 12 in, more
// further out, where a step spans kilometres and real slopes look flat.
double Exaggeration(int zoom)
{
  // Zoom 12 gives 1, zoom 5 gives 2^4.2, about 18, and zoom 2 would give 64, held at 40. Zooms
  // past 12 stay at 1.
  return std::clamp(std::exp2((12 - zoom) * 0.6), 1.0, 40.0);
}

enum class ECover : unsigned char
{
  None,
  Sea,
  Land,
};
} // namespace

std::optional<QImage> MakeReliefTile(CTerrainSources& terrain, int z, int x, int y, int stepPx)
{
  stepPx = std::clamp(stepPx, 1, MapTileSizePx);
  // For a 256-pixel tile and a step of 4, cells is 64. The grid then has 65 nodes a side, plus one
  // border node each side, so side is 67. Index 0 sits one step outside the tile.
  const int cells = (MapTileSizePx + stepPx - 1) / stepPx; // nodes 0..cells, plus one each side
  const int side = cells + 3;
  std::vector<double> heights(std::size_t(side) * std::size_t(side), 0.0);
  std::vector<ECover> cover(heights.size(), ECover::None);
  std::vector<double> metresPerStep(std::size_t(side), 0.0);
  const double worldLeft = double(x) * MapTileSizePx;
  const double worldTop = double(y) * MapTileSizePx;
  bool anyHeight = false;
  for (int row = 0; row < side; ++row)
  {
    const double wy = worldTop + double(row - 1) * stepPx;
    const CMapLatLon rowPlace = MapLatLonOfWorldPixel(worldLeft, wy, z);
    // Mercator scale depends only on latitude, so one metres-per-step figure serves a whole row.
    metresPerStep[std::size_t(row)] = MapMetresPerPixel(rowPlace.Latitude, z) * stepPx;
    for (int col = 0; col < side; ++col)
    {
      const double wx = worldLeft + double(col - 1) * stepPx;
      const CMapLatLon place = MapLatLonOfWorldPixel(wx, wy, z);
      const CTerrainHeight height = terrain.GetHeight(place.Latitude, place.Longitude);
      const std::size_t at = std::size_t(row) * std::size_t(side) + std::size_t(col);
      if (height.Kind == EHeightKind::Land)
      {
        cover[at] = ECover::Land;
        heights[at] = height.Interpolated;
        anyHeight = true;
      }
      else if (height.Kind == EHeightKind::Sea)
        cover[at] = ECover::Sea; // height 0, so coasts shade as shores
    }
  }
  if (!anyHeight)
    return std::nullopt;

  // Shade at every node from its neighbours' heights; a neighbour without a
  // height stands in with the node's own.
  const int nodes = cells + 1;
  std::vector<float> shade(std::size_t(nodes) * std::size_t(nodes), 0.0f);
  const double stretch = Exaggeration(z);
  auto heightAt = [&](int row, int col, double fallback) {
    const std::size_t at = std::size_t(row) * std::size_t(side) + std::size_t(col);
    return cover[at] == ECover::None ? fallback : heights[at];
  };
  for (int row = 0; row < nodes; ++row)
    for (int col = 0; col < nodes; ++col)
    {
      const int r = row + 1, c = col + 1;
      // A node with no height counts as 0. The normal (-s dE, -s dN, 1) dotted with the light over
      // its length gives lit. Row r-1 lies north because y runs down.
      const double own = heightAt(r, c, 0.0);
      const double run = 2.0 * metresPerStep[std::size_t(r)];
      const double dEast = (heightAt(r, c + 1, own) - heightAt(r, c - 1, own)) / run;
      const double dNorth = (heightAt(r - 1, c, own) - heightAt(r + 1, c, own)) / run;
      const double nx = -stretch * dEast, ny = -stretch * dNorth;
      const double lit = (nx * LightEast + ny * LightNorth + LightUp) / std::sqrt(nx * nx + ny * ny + 1.0);
      shade[std::size_t(row) * std::size_t(nodes) + std::size_t(col)] = float(std::clamp(lit, 0.0, 1.0));
    }

  QImage image(MapTileSizePx, MapTileSizePx, QImage::Format_ARGB32_Premultiplied);
  const double alpha = ReliefOpacity * 255.0;
  for (int py = 0; py < MapTileSizePx; ++py)
  {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
    const double fy = (py + 0.5) / stepPx;
    // Clamping to nodes-2 keeps row+1 in range on the last pixels, where ty is capped at 1.
    const int row = std::min(int(fy), nodes - 2);
    const double ty = std::min(fy - row, 1.0);
    const int nearRow = std::clamp(int(std::lround(fy)), 0, nodes - 1);
    for (int px = 0; px < MapTileSizePx; ++px)
    {
      const double fx = (px + 0.5) / stepPx;
      const int nearCol = std::clamp(int(std::lround(fx)), 0, nodes - 1);
      // Coverage comes from the node nearest the pixel, so sea and empty areas stay clear out to
      // halfway between nodes.
      if (cover[std::size_t(nearRow + 1) * std::size_t(side) + std::size_t(nearCol + 1)] != ECover::Land)
      {
        line[px] = 0;
        continue;
      }
      const int col = std::min(int(fx), nodes - 2);
      const double tx = std::min(fx - col, 1.0);
      auto s = [&](int r, int c) { return double(shade[std::size_t(r) * std::size_t(nodes) + std::size_t(c)]); };
      const double top = s(row, col) * (1 - tx) + s(row, col + 1) * tx;
      const double bottom = s(row + 1, col) * (1 - tx) + s(row + 1, col + 1) * tx;
      const double lit = top * (1 - ty) + bottom * ty;
      // Since lit is at most 1, grey never exceeds alpha, as premultiplied pixels require. Flat
      // land gives about 90 at alpha 128.
      const int grey = int(std::lround(lit * alpha)); // premultiplied
      line[px] = qRgba(grey, grey, grey, int(std::lround(alpha)));
    }
  }
  return image;
}

CReliefTileSource::CReliefTileSource(std::string folder)
{
  // A failure to open the terrain folder becomes the worker's problem with an empty maker. A
  // failure on one tile becomes that tile's problem.
  Worker = std::make_unique<CMapTileWorker>(
    [folder = std::move(folder)](std::string& problem) -> CMapTileMaker {
      // Held by the maker, so on the worker thread alone, as the sources need.
      std::shared_ptr<CTerrainSources> terrain;
      try
      {
        terrain = std::make_shared<CTerrainSources>(folder);
      }
      catch (const std::exception& error)
      {
        problem = std::string("Relief: ") + error.what();
        return {};
      }
      return [terrain](const CMapTileKey& key) {
        CMapTileResult result;
        try
        {
          result.Image = MakeReliefTile(*terrain, key.Z, key.X, key.Y);
        }
        catch (const std::exception& error)
        {
          result.Problem = std::string("Relief: ") + error.what();
        }
        return result;
      };
    },
    ReliefMemoryTiles);
  Worker->SetArrived([this] { TileArrived(); });
}

CReliefTileSource::~CReliefTileSource() = default;

std::optional<QImage> CReliefTileSource::Tile(const CMapTileSpot& spot)
{
  // Below MinReliefZoom and outside the 2^z grid, no request reaches the worker.
  if (spot.Z < MinReliefZoom || spot.Z > MaxMapZoom || spot.X < 0 || spot.Y < 0 || spot.X >= (1 << spot.Z) ||
      spot.Y >= (1 << spot.Z))
    return std::nullopt;
  return Worker->Tile({spot.Z, spot.X, spot.Y});
}

void CReliefTileSource::WaitForPending(std::chrono::milliseconds limit)
{
  Worker->WaitForPending(limit);
}

std::string CReliefTileSource::Problem() const
{
  return Worker->Problem();
}
