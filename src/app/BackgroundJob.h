// One piece of work at a time on a thread of its own, for the windows that
// compute over many paths (Sites from Home, Horizon): starting new work
// cancels and waits out the old; progress and the result come back through
// a poster that runs them on the window's thread, and only while that work
// is still the current one, so nothing stale is ever shown. The work gets
// a progress function to call between its steps; it returns false once the
// work is cancelled. Nothing here fails; the work reports its own failures
// in what it hands back.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CBackgroundJob
{
public:
  // Runs a function on the window's thread, later (Qt: a queued call).
  using CPoster = std::function<void(std::function<void()>)>;
  // Between steps: done of total; false when the work is to stop.
  using CProgress = std::function<bool(int done, int total)>;
  // The work, on its thread; hands back what to do with its result on the
  // window's thread.
  using CWork = std::function<std::function<void()>(const CProgress& progress)>;

  explicit CBackgroundJob(CPoster poster);
  ~CBackgroundJob(); // cancels and waits
  CBackgroundJob(const CBackgroundJob&) = delete;
  CBackgroundJob& operator=(const CBackgroundJob&) = delete;

  // onProgress runs on the window's thread whenever the share done grows by
  // a percent.
  void Start(CWork work, std::function<void(int done, int total)> onProgress);
  // The current work stops at its next step; its result never arrives.
  void Cancel();
  // Work started and neither finished (its result delivered) nor cancelled.
  bool Busy() const { return Running; }

private:
  void Stop();

  CPoster Poster;
  std::thread Worker;
  std::shared_ptr<std::atomic<bool>> Cancelled;
  int Generation = 0; // the window's thread only
  bool Running = false;
};
