// The background half of the relief and MBTiles sources: one worker thread
// makes the tiles asked for, newest request first, and keeps the results in
// a memory cache of at most a given number of tiles (least recently used go
// first; 256 x 256 x 4 bytes each). Requests not asked again for a while (the
// view moved on) are dropped before they start. The caller's thread never
// waits on a tile; the arrival callback runs on the thread that made the
// worker, through its event loop. A tile's maker reports failure as a value:
// no image, with or without a problem text.
#pragma once

#include "map/MapViewport.h"

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

class QObject;

struct CMapTileKey
{
  int Z = 0;
  int X = 0;
  int Y = 0;
  bool operator==(const CMapTileKey&) const = default;
  bool operator<(const CMapTileKey& other) const
  {
    return Z != other.Z ? Z < other.Z : X != other.X ? X < other.X : Y < other.Y;
  }
};

struct CMapTileKeyHash
{
  std::size_t operator()(const CMapTileKey& key) const
  {
    return std::hash<long long>()((static_cast<long long>(key.Z) << 58) ^ (static_cast<long long>(key.X) << 29) ^
                                  key.Y);
  }
};

// What a maker gives for one tile: a picture, or none (nothing there, or a
// problem when something went wrong).
struct CMapTileResult
{
  std::optional<QImage> Image;
  std::string Problem;
};

using CMapTileMaker = std::function<CMapTileResult(const CMapTileKey&)>;

class CMapTileWorker
{
public:
  // setUp runs first on the worker thread (opening files there, not in the
  // caller) and gives the maker of tiles, or a problem and no maker.
  CMapTileWorker(std::function<CMapTileMaker(std::string& problem)> setUp, std::size_t memoryTiles);
  ~CMapTileWorker();
  CMapTileWorker(const CMapTileWorker&) = delete;
  CMapTileWorker& operator=(const CMapTileWorker&) = delete;

  std::optional<QImage> Tile(const CMapTileKey& key);
  void WaitForPending(std::chrono::milliseconds limit);
  // The last problem of the set-up or of a tile; empty when none.
  std::string Problem() const;
  void SetArrived(std::function<void()> arrived) { Arrived = std::move(arrived); }

  // How long a queued request lives without being asked again.
  static constexpr std::chrono::milliseconds StaleAfter{500};
  static constexpr std::size_t MaxQueued = 256;

private:
  using CClock = std::chrono::steady_clock;
  void Run();
  void Store(const CMapTileKey& key, std::optional<QImage> image); // under Lock
  void Announce();

  std::function<CMapTileMaker(std::string&)> SetUp;
  const std::size_t MemoryTiles;
  std::function<void()> Arrived;
  std::unique_ptr<QObject> Context; // lives on the owner's thread

  mutable std::mutex Lock;
  std::condition_variable Wake;     // the worker: work or stop
  std::condition_variable Finished; // waiters: a tile is done
  bool Stopping = false;
  std::optional<CMapTileKey> InWork;
  std::string LastProblem;
  std::map<CMapTileKey, CClock::time_point> Queued; // when last asked
  struct CEntry
  {
    CMapTileKey Key;
    std::optional<QImage> Image;
  };
  std::list<CEntry> Order; // front: most recently used
  std::unordered_map<CMapTileKey, std::list<CEntry>::iterator, CMapTileKeyHash> Index;
  std::thread Thread;
};
