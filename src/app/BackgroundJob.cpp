/*
 * Runs one piece of work at a time on its own thread. Start stops and joins any earlier worker
 * first. Stop bumps a generation count, so any closure the old worker already posted sees it is
 * stale and does nothing.
 */
#include "app/BackgroundJob.h"

#include <utility>

namespace
{
constexpr int PercentSteps = 100;
}

CBackgroundJob::CBackgroundJob(CPoster poster) : Poster(std::move(poster)) {}

CBackgroundJob::~CBackgroundJob() { Stop(); }

void CBackgroundJob::Stop()
{
  if (Cancelled)
    Cancelled->store(true);
  if (Worker.joinable())
    Worker.join();
  // Incremented only after the join, so no older worker is left to post once the generation has
  // moved on.
  ++Generation;
  Running = false;
}

void CBackgroundJob::Cancel() { Stop(); }

void CBackgroundJob::Start(CWork work, std::function<void(int done, int total)> onProgress)
{
  Stop();
  Cancelled = std::make_shared<std::atomic<bool>>(false);
  Running = true;
  const int generation = Generation;
  // Posted closures check the generation on the window's thread, where it
  // changes: a result of old work finds it moved on and is dropped.
  auto current = [this, generation] { return generation == Generation; };
  Worker = std::thread([this, work = std::move(work), onProgress = std::move(onProgress),
                        cancelled = Cancelled, current] {
    int lastPercent = -1;
    const CProgress progress = [&](int done, int total) {
      if (cancelled->load())
        return false;
      // Reports at most once per whole percent: done 3 of total 7 gives 42, and a total of zero
      // counts as 100.
      const int percent = total > 0 ? done * PercentSteps / total : PercentSteps;
      if (percent != lastPercent && onProgress)
      {
        lastPercent = percent;
        Poster([onProgress, current, done, total] {
          if (current())
            onProgress(done, total);
        });
      }
      return true;
    };
    std::function<void()> deliver = work(progress);
    // A cancelled work's result is never posted, so Running stays as Stop left it.
    if (cancelled->load())
      return;
    Poster([this, deliver = std::move(deliver), current] {
      if (!current())
        return;
      Running = false;
      if (deliver)
        deliver();
    });
  });
}
