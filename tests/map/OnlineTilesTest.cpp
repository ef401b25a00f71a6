// Online tiles against a tile server the test starts on 127.0.0.1.
#include "map/MapTileImage.h"
#include "map/OnlineTiles.h"
#include "map/TileAddress.h"

#include "MapQtApp.h"
#include "support/ScratchFolder.h"
#include "TileServer.h"

#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace
{
class OnlineTiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMapQtApp();
    ASSERT_TRUE(Server.Running()) << "the test tile server did not start";
  }

  // Asks for every spot, waits for them, and asks again: what arrived.
  static std::vector<std::optional<QImage>> Fetch(COnlineTileSource& source, const std::vector<CMapTileSpot>& spots)
  {
    for (const CMapTileSpot& spot : spots)
      source.Tile(spot);
    source.WaitForPending(20s);
    std::vector<std::optional<QImage>> tiles;
    for (const CMapTileSpot& spot : spots)
      tiles.push_back(source.Tile(spot));
    return tiles;
  }

  static std::vector<CMapTileSpot> Row(int z, int y, int count)
  {
    std::vector<CMapTileSpot> spots;
    for (int x = 0; x < count; ++x)
      spots.push_back({z, x, y, 256.0 * x, 0.0});
    return spots;
  }

  CTileServer Server;
};

TEST_F(OnlineTiles, EveryTileArrivesTwoRequestsAtATimeNamingVorlane)
{
  COnlineTileSource source(Server.Template("slow"), "", "");
  int arrivals = 0;
  source.SetTileArrived([&] { ++arrivals; });
  const auto tiles = Fetch(source, Row(4, 5, 6));
  for (std::size_t i = 0; i < tiles.size(); ++i)
  {
    ASSERT_TRUE(tiles[i].has_value()) << "tile " << i << ": " << source.Problem();
    EXPECT_EQ(tiles[i]->size(), QSize(256, 256));
    // tile_server.py colours a tile by its z, x, y: the right tile came.
    EXPECT_EQ(tiles[i]->pixelColor(10, 10), QColor(160, int(i) * 7, 65)) << "tile " << i;
  }
  EXPECT_EQ(arrivals, 6);
  EXPECT_EQ(source.Problem(), "");
  EXPECT_EQ(source.Attribution(), "Tiles: 127.0.0.1");

  const QJsonObject stats = Server.Stats();
  EXPECT_EQ(stats["requests"].toInt(), 6);
  EXPECT_EQ(stats["most_active"].toInt(), MaxOnlineRequests) << "two at a time, not one, not more";
  for (const QJsonValue& agent : stats["agents"].toArray())
    EXPECT_EQ(agent.toString().toStdString(), OnlineUserAgent());
  EXPECT_EQ(OnlineUserAgent().rfind("Vorlane/", 0), 0u);
  EXPECT_GT(OnlineUserAgent().size(), std::string("Vorlane/").size());
}

TEST_F(OnlineTiles, AFreshTileComesFromTheDiskCacheInTheNextRunAStaleOneIsRevalidated)
{
  CScratchFolder cache("vorlane-tilecache");
  const std::vector<CMapTileSpot> spots = {{7, 10, 20, 0, 0}};
  for (const char* mode : {"tiles", "stale"})
  {
    SCOPED_TRACE(mode);
    Server.Reset();
    {
      COnlineTileSource first(Server.Template(mode), "", cache.Dir());
      ASSERT_TRUE(Fetch(first, spots)[0].has_value()) << first.Problem();
    }
    ASSERT_EQ(Server.Stats()["requests"].toInt(), 1);
    COnlineTileSource second(Server.Template(mode), "", cache.Dir());
    const auto tiles = Fetch(second, spots);
    ASSERT_TRUE(tiles[0].has_value()) << second.Problem();
    EXPECT_EQ(tiles[0]->pixelColor(0, 0), QColor(24, 70, 4));
    const QJsonObject stats = Server.Stats();
    if (std::string(mode) == "tiles")
      EXPECT_EQ(stats["requests"].toInt(), 1) << "fresh for an hour: no second request";
    else
    {
      EXPECT_EQ(stats["requests"].toInt(), 2) << "stale at once: asked again";
      EXPECT_EQ(stats["conditional"].toInt(), 1) << "with its ETag, answered 304 from the cache";
    }
  }
}

TEST_F(OnlineTiles, ABadAnswerIsAProblemAndNotAskedAgainAtOnce)
{
  const struct
  {
    const char* Mode;
    const char* Problem;
  } cases[] = {
    {"fail", "answered 500"},
    {"garbage", "not a PNG, JPEG or WebP image"},
    {"huge", "larger than"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Mode);
    Server.Reset();
    COnlineTileSource source(Server.Template(c.Mode), "", "");
    const std::vector<CMapTileSpot> spots = {{3, 1, 2, 0, 0}};
    EXPECT_FALSE(Fetch(source, spots)[0].has_value());
    EXPECT_NE(source.Problem().find(c.Problem), std::string::npos) << source.Problem();
    // Asked again by the next paint: no request hammers the server.
    EXPECT_FALSE(Fetch(source, spots)[0].has_value());
    EXPECT_EQ(Server.Stats()["requests"].toInt(), 1);
  }
}

TEST_F(OnlineTiles, AnUnreachableServerIsAProblem)
{
  // A port that was free a moment ago: nothing listens there.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int port = probe.serverPort();
  probe.close();
  COnlineTileSource source("http://127.0.0.1:" + std::to_string(port) + "/{z}/{x}/{y}.png", "OSM", "");
  EXPECT_FALSE(Fetch(source, {{5, 1, 1, 0, 0}})[0].has_value());
  EXPECT_NE(source.Problem().find("cannot reach 127.0.0.1"), std::string::npos) << source.Problem();
  EXPECT_EQ(source.Attribution(), "OSM");
}

TEST_F(OnlineTiles, AServerTooSlowIsGivenUpOn)
{
  COnlineTileSource source(Server.Template("hang"), "", "", 600ms);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(Fetch(source, {{6, 1, 1, 0, 0}})[0].has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  EXPECT_NE(source.Problem().find("did not send tile 6/1/1 within 600 ms"), std::string::npos) << source.Problem();
}

TEST_F(OnlineTiles, QueuedTilesOfAViewLeftBehindAreNeverFetched)
{
  COnlineTileSource source(Server.Template("slower"), "", "");
  for (const CMapTileSpot& spot : Row(5, 3, 10))
    source.Tile(spot);
  // The view moves on while the first two are still coming.
  QEventLoop loop;
  QTimer::singleShot(700ms, &loop, &QEventLoop::quit);
  loop.exec();
  const std::vector<CMapTileSpot> now = {{5, 20, 20, 0, 0}, {5, 21, 20, 0, 0}};
  const auto tiles = Fetch(source, now);
  EXPECT_TRUE(tiles[0].has_value() && tiles[1].has_value()) << source.Problem();
  const QJsonObject stats = Server.Stats();
  EXPECT_EQ(stats["requests"].toInt(), 4) << "two of the old view were under way; the other eight were dropped";
}

TEST_F(OnlineTiles, OnlyTheViewsZoomsAreFetched)
{
  COnlineTileSource source(Server.Template("tiles"), "", "");
  for (const CMapTileSpot& spot : std::vector<CMapTileSpot>{{0, 0, 0, 0, 0}, {19, 0, 0, 0, 0}, {3, 8, 0, 0, 0}, {3, 0, -1, 0, 0}})
    EXPECT_FALSE(source.Tile(spot).has_value());
  source.WaitForPending(2s);
  EXPECT_EQ(Server.Stats()["requests"].toInt(), 0);
}

TEST(OnlineTileTemplate, OnlyHttpAddressesWithTheThreeFields)
{
  const struct
  {
    const char* Template;
    bool Usable;
    const char* Why;
  } cases[] = {
    {"https://tile.example.org/{z}/{x}/{y}.png", true, "the usual"},
    {"http://127.0.0.1:8080/t?z={z}&x={x}&y={y}", true, "fields in the query"},
    {"ftp://tile.example.org/{z}/{x}/{y}.png", false, "not http"},
    {"file:///tmp/{z}/{x}/{y}.png", false, "a local file"},
    {"https://tile.example.org/{z}/{x}.png", false, "no {y}"},
    {"https://{s}.tile.example.org/{z}/{x}/{y}.png", false, "a field we do not fill"},
    {"https://tile.example.org/{z}/{x}/{y}.png?key={apikey}", false, "another field"},
    {"https://tile.example.org/{z}/{x}/{y} .png", false, "a space"},
    {"https:///{z}/{x}/{y}.png", false, "no host"},
    {"{z}/{x}/{y}", false, "no scheme"},
    {"https://user:secret@tile.example.org/{z}/{x}/{y}.png", false, "a password, sent in the clear"},
    {"https://:8080/{z}/{x}/{y}.png", false, "a port but no host"},
    {"https://[::1]:8080/{z}/{x}/{y}.png", true, "an IPv6 loopback with a port"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!CheckTileTemplate(c.Template).has_value(), c.Usable) << c.Why << ": " << c.Template;
  EXPECT_EQ(TileHost("https://a.example:8443/{z}/{x}/{y}.png"), "a.example");
  EXPECT_EQ(TileHost("http://[::1]:8080/{z}/{x}/{y}.png"), "::1");
  EXPECT_EQ(TileAddress("https://a.example/{z}/{x}/{y}.png?s={z}", 12, 2047, 1362),
            "https://a.example/12/2047/1362.png?s=12");

  EnsureMapQtApp();
  COnlineTileSource bad("https://{s}.tile.example.org/{z}/{x}/{y}.png", "", "");
  EXPECT_FALSE(bad.Tile({3, 1, 1, 0, 0}).has_value());
  EXPECT_NE(bad.Problem().find("only {z}, {x} and {y}"), std::string::npos) << bad.Problem();
}
} // namespace
