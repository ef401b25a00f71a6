// Raster tiles from an XYZ tile server, only those a view asks for (zoom
// MinMapZoom..MaxMapZoom, never a bulk download): at most
// MaxOnlineRequests in flight, the rest queued newest first and dropped once
// the view has moved on; each request with a User-Agent naming Vorlane and
// its version, a time limit for the whole answer and a byte limit; answers kept in a disk cache that
// honours the server's expiry headers (Expires, Cache-Control, ETag), and in
// memory. Lives on one thread with an event loop. Failures are values: an
// unreachable server, an error answer or a bad tile give Problem(), and the
// tile is not asked again for a while.
#pragma once

#include "map/MapTileSource.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

inline constexpr int MaxOnlineRequests = 2;
inline constexpr std::chrono::milliseconds OnlineTimeout{15000};
inline constexpr std::chrono::seconds OnlineRetryAfter{60};
inline constexpr std::size_t OnlineMemoryTiles = 128; // 32 MiB
inline constexpr long long OnlineDiskCacheBytes = 200LL << 20;

// The User-Agent sent with every request.
std::string OnlineUserAgent();


class COnlineTileSource : public CMapTileSource
{
public:
  // cacheFolder empty: no disk cache. attribution empty: the server's host.
  COnlineTileSource(const std::string& urlTemplate, const std::string& attribution, const std::string& cacheFolder,
                    std::chrono::milliseconds timeout = OnlineTimeout);
  ~COnlineTileSource() override;

  std::optional<QImage> Tile(const CMapTileSpot& spot) override;
  void WaitForPending(std::chrono::milliseconds limit) override;
  std::string Attribution() const override;
  std::string Problem() const override;

private:
  struct CState;
  std::unique_ptr<CState> State;
};
