/*
 * Builds the raster tile sources the options ask for and passes each call on to every source that
 * exists. A source whose option is off or empty stays null, and every method skips nulls. Relief
 * and MBTiles both need the folder, and MBTiles is made only when FindMbTilesFile returns a path.
 */
#include "map/MapRasterSources.h"

#include "map/MbTiles.h"
#include "map/OnlineTiles.h"
#include "map/ReliefTiles.h"

#include <algorithm>

CMapRasterSources::CMapRasterSources(const CMapRasterOptions& options)
{
  if (!options.Folder.empty() && options.Relief)
    ReliefSource = std::make_unique<CReliefTileSource>(options.Folder);
  if (!options.Folder.empty() && options.MbTiles)
    if (std::string path = FindMbTilesFile(options.Folder); !path.empty())
      MbTilesSource = std::make_unique<CMbTilesSource>(path);
  if (!options.OnlineTemplate.empty())
    OnlineSource =
      std::make_unique<COnlineTileSource>(options.OnlineTemplate, options.OnlineAttribution, options.CacheFolder);
}

CMapRasterSources::~CMapRasterSources() = default;

CMapRasters CMapRasterSources::Rasters() const
{
  return {ReliefSource.get(), OnlineSource.get(), MbTilesSource.get()};
}

void CMapRasterSources::SetTileArrived(std::function<void()> arrived)
{
  for (CMapTileSource* source : {ReliefSource.get(), OnlineSource.get(), MbTilesSource.get()})
    if (source != nullptr)
      source->SetTileArrived(arrived);
}

void CMapRasterSources::WaitForPending(std::chrono::milliseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The online tiles first: their event loop also lets the other sources'
  // arrivals through while they wait.
  for (CMapTileSource* source : {OnlineSource.get(), ReliefSource.get(), MbTilesSource.get()})
    if (source != nullptr)
    {
      // The time left is measured afresh before each source, so all share one deadline; once it
      // has passed, later sources get zero rather than a negative limit.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      source->WaitForPending(std::max(left, std::chrono::milliseconds(0)));
    }
}

std::vector<std::string> CMapRasterSources::Problems() const
{
  std::vector<std::string> problems;
  for (const CMapTileSource* source : {ReliefSource.get(), OnlineSource.get(), MbTilesSource.get()})
    if (source != nullptr)
      if (std::string problem = source->Problem(); !problem.empty())
        problems.push_back(std::move(problem));
  return problems;
}
