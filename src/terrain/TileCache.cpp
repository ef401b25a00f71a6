/*
 * Holds tiles by key in a list kept most recently used first, with an index from key to list
 * position; Find moves a hit to the front, and Insert evicts from the back until the bytes fit the
 * budget.
 */
#include "terrain/TileCache.h"

#include <utility>

std::shared_ptr<const CCachedTile> CTileCache::Find(const std::string& key)
{
  const auto found = Index.find(key);
  if (found == Index.end())
    return nullptr;
  // Splicing moves the node without invalidating the iterator stored in Index.
  Order.splice(Order.begin(), Order, found->second);
  return found->second->Tile;
}

void CTileCache::Insert(const std::string& key, std::shared_ptr<const CCachedTile> tile)
{
  if (tile == nullptr)
    return;
  if (const auto old = Index.find(key); old != Index.end())
  {
    Total -= old->second->Tile->Bytes();
    Order.erase(old->second);
    Index.erase(old);
  }
  Total += tile->Bytes();
  Order.push_front({key, std::move(tile)});
  Index[key] = Order.begin();
  // The tile just inserted always stays, even when it alone exceeds Budget.
  while (Total > Budget && Order.size() > 1)
  {
    CEntry& last = Order.back();
    Total -= last.Tile->Bytes();
    Index.erase(last.Key);
    Order.pop_back();
  }
}
