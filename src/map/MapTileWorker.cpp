/*
 * A single thread, started in the constructor, runs setUp once and then makes the tiles that Tile
 * asks for. Tile answers from a least-recently-used cache, or records the key in Queued with the
 * time it was asked. Run takes the newest queued key, drops requests much older than it, makes the
 * tile and Stores it. It then posts Arrived to Context's thread and wakes WaitForPending. Lock
 * guards the queue, the cache, InWork and LastProblem; Arrived is read in a lambda queued to
 * Context's thread, not under Lock.
 */
#include "map/MapTileWorker.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

CMapTileWorker::CMapTileWorker(std::function<CMapTileMaker(std::string& problem)> setUp, std::size_t memoryTiles)
  : SetUp(std::move(setUp)), MemoryTiles(std::max<std::size_t>(memoryTiles, 1)), Context(std::make_unique<QObject>())
{
  // Thread is the last member, so everything Run reads is built before it starts.
  Thread = std::thread([this] { Run(); });
}

CMapTileWorker::~CMapTileWorker()
{
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stopping = true;
    // A tile already in work is finished before Run checks Stopping again, and join waits for it.
    Queued.clear();
  }
  Wake.notify_all();
  Thread.join();
}

std::optional<QImage> CMapTileWorker::Tile(const CMapTileKey& key)
{
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(Lock);
    auto found = Index.find(key);
    if (found != Index.end())
    {
      // A hit moves the entry to the front, so it is evicted last.
      Order.splice(Order.begin(), Order, found->second);
      // A stored nullopt (the maker gave no picture) is returned as well, so that tile is not
      // asked for again until it is evicted.
      return found->second->Image;
    }
    if (InWork != key)
    {
      // When the queue is full, the request asked for longest ago gives way; a key already queued
      // only has its time refreshed.
      if (Queued.size() >= MaxQueued && !Queued.contains(key))
      {
        auto oldest = std::min_element(Queued.begin(), Queued.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        Queued.erase(oldest);
      }
      Queued[key] = CClock::now();
      wake = true;
    }
  }
  if (wake)
    Wake.notify_one();
  return std::nullopt;
}

void CMapTileWorker::WaitForPending(std::chrono::milliseconds limit)
{
  std::unique_lock<std::mutex> guard(Lock);
  // Returns when nothing is queued or in work, on stop, or when the limit passes, without saying
  // which.
  Finished.wait_for(guard, limit, [this] { return Stopping || (Queued.empty() && !InWork); });
}

std::string CMapTileWorker::Problem() const
{
  std::lock_guard<std::mutex> guard(Lock);
  return LastProblem;
}

void CMapTileWorker::Run()
{
  std::string problem;
  // The maker may be empty; every key then stores nullopt.
  CMapTileMaker maker = SetUp(problem);
  {
    std::lock_guard<std::mutex> guard(Lock);
    LastProblem = problem;
  }
  for (;;)
  {
    CMapTileKey key;
    {
      std::unique_lock<std::mutex> guard(Lock);
      Wake.wait(guard, [this] { return Stopping || !Queued.empty(); });
      if (Stopping)
        return;
      // Newest first; whatever was not asked again shortly before the newest
      // request belongs to a view that has moved on.
      auto newest = std::max_element(Queued.begin(), Queued.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
      key = newest->first;
      // Example: if the newest request was at 1000 ms, one last asked at 400 ms is dropped and one
      // at 600 ms is kept.
      const auto cutoff = newest->second - StaleAfter;
      std::erase_if(Queued, [&](const auto& entry) { return entry.second < cutoff; });
      Queued.erase(key);
      InWork = key;
    }
    CMapTileResult result;
    if (maker)
      result = maker(key);
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (!result.Problem.empty())
        LastProblem = result.Problem;
      // A tile is stored even without an image, so a failing tile is not retried while it is
      // cached; a success does not clear LastProblem.
      Store(key, std::move(result.Image));
      InWork.reset();
    }
    // Told before waiters wake, so a waiter that then runs its event loop sees it.
    Announce();
    Finished.notify_all();
  }
}

void CMapTileWorker::Store(const CMapTileKey& key, std::optional<QImage> image)
{
  auto found = Index.find(key);
  if (found != Index.end())
  {
    Order.erase(found->second);
    Index.erase(found);
  }
  Order.push_front(CEntry{key, std::move(image)});
  Index[key] = Order.begin();
  // With 128 tiles allowed, storing the 129th removes the least recently used one from both Order
  // and Index.
  while (Order.size() > MemoryTiles)
  {
    Index.erase(Order.back().Key);
    Order.pop_back();
  }
}

void CMapTileWorker::Announce()
{
  // Queued to the owner's thread; dropped unrun if the worker is gone by then.
  QMetaObject::invokeMethod(
    Context.get(),
    [this] {
      if (Arrived)
        Arrived();
    },
    Qt::QueuedConnection);
}
