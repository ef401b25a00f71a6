// CTileCache: whole terrain tiles held in memory for bulk height lookups,
// bounded in bytes; past the bound the least recently used tiles go first.
// Tiles are shared: a tile evicted while a reader still holds it lives on
// until that reader lets go. One thread only; nothing here fails.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

// What the cache holds: anything that knows its own size in bytes.
class CCachedTile
{
public:
  virtual ~CCachedTile() = default;
  virtual std::size_t Bytes() const = 0;
};

class CTileCache
{
public:
  // 384 MiB: fifteen 1 arc-second tiles as 16-bit posts, or six GTOPO30
  // tiles; with GDAL's own cache (32 MiB), the rows read lately (at most
  // 30 MiB) and a tile being read, a process reading heights stays within
  // 512 MiB.
  static constexpr std::size_t DefaultBudgetBytes = std::size_t{384} << 20;

  explicit CTileCache(std::size_t budgetBytes = DefaultBudgetBytes) : Budget(budgetBytes) {}

  // The tile stored under key, now the most recently used; nullptr if absent.
  std::shared_ptr<const CCachedTile> Find(const std::string& key);

  // Stores the tile as the most recently used, then evicts the least
  // recently used others until the total fits the budget (the new tile
  // itself stays, even when it alone is larger).
  void Insert(const std::string& key, std::shared_ptr<const CCachedTile> tile);

  std::size_t Bytes() const { return Total; }
  std::size_t Count() const { return Index.size(); }
  std::size_t BudgetBytes() const { return Budget; }

private:
  struct CEntry
  {
    std::string Key;
    std::shared_ptr<const CCachedTile> Tile;
  };
  std::size_t Budget;
  std::list<CEntry> Order; // front: most recently used
  std::unordered_map<std::string, std::list<CEntry>::iterator> Index;
  std::size_t Total = 0;
};
