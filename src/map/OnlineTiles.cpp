/*
 * Fetches XYZ raster tiles over Qt networking on the calling thread. Tile answers from a
 * least-recently-used memory list, refuses recently failed keys, and otherwise queues the key with
 * the time it was asked. Pump moves the newest queued keys into at most MaxOnlineRequests replies.
 * Finish classifies each reply, stores the image or a failure time, refills the slots, and wakes
 * WaitForPending and the arrival callback.
 */
#include "map/OnlineTiles.h"

#include "map/MapProjection.h"
#include "map/MapTileImage.h"
#include "map/MapTileWorker.h"
#include "map/TileAddress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>

#ifndef VORLANE_VERSION
#error "VORLANE_VERSION must be defined by the build"
#endif

namespace
{
// Failed tiles remembered so as not to ask again at once; older ones are let go past this.
constexpr std::size_t MaxFailedKept = 1024;
using CClock = std::chrono::steady_clock;

// Formats a key as "z/x/y" for messages.
std::string Where(const CMapTileKey& key)
{
  return std::to_string(key.Z) + "/" + std::to_string(key.X) + "/" + std::to_string(key.Y);
}
} // namespace

std::string OnlineUserAgent()
{
  return std::string("Vorlane/") + VORLANE_VERSION;
}

struct COnlineTileSource::CState
{
  std::string Template;
  std::string AttributionText;
  std::string Host;
  std::string LastProblem;
  std::chrono::milliseconds Timeout = OnlineTimeout;
  std::unique_ptr<QObject> Context; // owns the connections, cut first on destruction
  std::unique_ptr<QNetworkAccessManager> Manager;

  std::map<CMapTileKey, CClock::time_point> Queued; // when last asked
  std::map<CMapTileKey, QNetworkReply*> InFlight;
  std::map<CMapTileKey, CClock::time_point> Failed; // when it failed
  struct CEntry
  {
    CMapTileKey Key;
    QImage Image;
  };
  std::list<CEntry> Order; // front: most recently used
  std::unordered_map<CMapTileKey, std::list<CEntry>::iterator, CMapTileKeyHash> Index;
  QEventLoop* Waiting = nullptr;
  std::function<void()> Arrived;

  bool Idle() const { return Queued.empty() && InFlight.empty(); }

  // Each pass starts the most recently asked key. It first drops queued keys asked more than
  // StaleAfter before that one, so tiles of a view left behind are never fetched.
  void Pump()
  {
    while (int(InFlight.size()) < MaxOnlineRequests && !Queued.empty())
    {
      auto newest = std::max_element(Queued.begin(), Queued.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
      const CMapTileKey key = newest->first;
      const auto cutoff = newest->second - CMapTileWorker::StaleAfter;
      std::erase_if(Queued, [&](const auto& entry) { return entry.second < cutoff; });
      Queued.erase(key);
      Start(key);
    }
  }

  void Start(const CMapTileKey& key)
  {
    QNetworkRequest request(QUrl(QString::fromStdString(TileAddress(Template, key.Z, key.X, key.Y))));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(OnlineUserAgent()));
    request.setTransferTimeout(int(Timeout.count()));
    QNetworkReply* reply = Manager->get(request);
    InFlight[key] = reply;
    // The transfer timeout only catches silence; a server trickling bytes
    // must not hold one of the two slots for longer either.
    QTimer::singleShot(Timeout, reply, [reply] {
      reply->setProperty("timedOut", true);
      reply->abort();
    });
    // total is -1 when the size is unknown. In that case only the bytes received so far are
    // checked.
    QObject::connect(reply, &QNetworkReply::downloadProgress, Context.get(),
                     [reply](qint64 received, qint64 total) {
                       const auto limit = qint64(MaxMapTileBytes);
                       if (received > limit || total > limit)
                       {
                         reply->setProperty("tooLarge", true);
                         reply->abort();
                       }
                     });
    QObject::connect(reply, &QNetworkReply::finished, Context.get(), [this, key, reply] { Finish(key, reply); });
  }

  // The tooLarge and timedOut flags are tested first because their own abort also reports
  // OperationCanceledError. A nonzero status means the server did answer, with an error.
  void Finish(const CMapTileKey& key, QNetworkReply* reply)
  {
    InFlight.erase(key);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::string problem;
    std::optional<QImage> image;
    if (reply->property("tooLarge").toBool())
      problem = "tile " + Where(key) + " is larger than " + std::to_string(MaxMapTileBytes) + " bytes";
    else if (reply->property("timedOut").toBool() || reply->error() == QNetworkReply::OperationCanceledError ||
             reply->error() == QNetworkReply::TimeoutError)
      problem = Host + " did not send tile " + Where(key) + " within " + std::to_string(Timeout.count()) + " ms";
    else if (reply->error() != QNetworkReply::NoError && status != 0)
      problem = Host + " answered " + std::to_string(status) + " for tile " + Where(key);
    else if (reply->error() != QNetworkReply::NoError)
      problem = "cannot reach " + Host + " (" + reply->errorString().toStdString() + ")";
    else
    {
      // Reading one byte past the limit lets the decoder see an oversized body rather than a cut
      // one.
      const QByteArray bytes = reply->read(qint64(MaxMapTileBytes) + 1);
      std::string reason;
      image = DecodeMapTile(std::string_view(bytes.constData(), std::size_t(bytes.size())), reason);
      if (!image)
        problem = "tile " + Where(key) + " from " + Host + ": " + reason;
    }
    if (image)
    {
      Remember(key, *image);
      LastProblem.clear();
    }
    else
    {
      // At the cap, failures older than OnlineRetryAfter go first. If none have expired, the whole
      // map is cleared.
      if (Failed.size() >= MaxFailedKept)
      {
        std::erase_if(Failed, [](const auto& entry) { return CClock::now() - entry.second >= OnlineRetryAfter; });
        if (Failed.size() >= MaxFailedKept)
          Failed.clear();
      }
      Failed[key] = CClock::now();
      LastProblem = problem;
    }
    // A finished reply frees a slot, so the queue is pumped before the waiting loop is told it may
    // be idle.
    Pump();
    if (Waiting != nullptr && Idle())
      Waiting->quit();
    if (Arrived)
      Arrived();
  }

  // Tile only queues keys missing from Index, so the new entry goes to the front and the oldest
  // entries past OnlineMemoryTiles are evicted from both the list and the index.
  void Remember(const CMapTileKey& key, const QImage& image)
  {
    Order.push_front(CEntry{key, image});
    Index[key] = Order.begin();
    while (Order.size() > OnlineMemoryTiles)
    {
      Index.erase(Order.back().Key);
      Order.pop_back();
    }
  }
};

// A bad template or a missing application leaves Manager null, so Tile then always gives nullopt
// and Problem holds the reason.
COnlineTileSource::COnlineTileSource(const std::string& urlTemplate, const std::string& attribution,
                                     const std::string& cacheFolder, std::chrono::milliseconds timeout)
  : State(std::make_unique<CState>())
{
  State->Timeout = timeout;
  if (std::optional<std::string> problem = CheckTileTemplate(urlTemplate))
  {
    State->LastProblem = *problem;
    return;
  }
  if (QCoreApplication::instance() == nullptr)
  {
    State->LastProblem = "no event loop to fetch them with";
    return;
  }
  State->Template = urlTemplate;
  State->Host = TileHost(urlTemplate);
  State->AttributionText = attribution.empty() ? "Tiles: " + State->Host : attribution;
  State->Context = std::make_unique<QObject>();
  State->Manager = std::make_unique<QNetworkAccessManager>();
  if (!cacheFolder.empty())
  {
    auto* cache = new QNetworkDiskCache(State->Manager.get());
    cache->setCacheDirectory(QString::fromStdString(cacheFolder));
    cache->setMaximumCacheSize(OnlineDiskCacheBytes);
    State->Manager->setCache(cache); // the manager owns it
  }
  State->Arrived = [this] { TileArrived(); };
}

// Dropping Context first cuts the finished handlers, so the aborts below never reach Finish on a
// dying source.
COnlineTileSource::~COnlineTileSource()
{
  State->Context.reset(); // no handler runs on a half-destroyed source
  for (auto& [key, reply] : State->InFlight)
    reply->abort();
}

// Coordinates outside the zoom's 2^z by 2^z grid give nothing. A hit moves the entry to the front
// of the use order.
std::optional<QImage> COnlineTileSource::Tile(const CMapTileSpot& spot)
{
  CState& state = *State;
  if (!state.Manager || spot.Z < MinMapZoom || spot.Z > MaxMapZoom || spot.X < 0 || spot.Y < 0 ||
      spot.X >= (1 << spot.Z) || spot.Y >= (1 << spot.Z))
    return std::nullopt;
  const CMapTileKey key{spot.Z, spot.X, spot.Y};
  if (auto found = state.Index.find(key); found != state.Index.end())
  {
    state.Order.splice(state.Order.begin(), state.Order, found->second);
    return found->second->Image;
  }
  if (auto failed = state.Failed.find(key); failed != state.Failed.end())
  {
    if (CClock::now() - failed->second < OnlineRetryAfter)
      return std::nullopt;
    state.Failed.erase(failed);
  }
  if (!state.InFlight.contains(key))
  {
    // Asking again refreshes the time, which makes this key the newest for Pump.
    state.Queued[key] = CClock::now();
    state.Pump();
  }
  return std::nullopt;
}

// Runs a local event loop until the limit passes or Finish finds nothing queued or in flight. A
// call while already waiting returns at once rather than nest.
void COnlineTileSource::WaitForPending(std::chrono::milliseconds limit)
{
  CState& state = *State;
  if (!state.Manager || state.Idle() || state.Waiting != nullptr)
    return;
  QEventLoop loop;
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  state.Waiting = &loop;
  loop.exec();
  state.Waiting = nullptr;
}

std::string COnlineTileSource::Attribution() const
{
  return State->AttributionText;
}

std::string COnlineTileSource::Problem() const
{
  return State->LastProblem;
}
