// The Sky window's behaviour without any toolkit: it follows every
// conversion request, keeping the location and Home, and while the window is
// on screen writes the sun and the moon at both ends: azimuth and elevation
// now (or at a UTC time the user typed), the moon's distance and
// declination, the day's rises and sets in UTC and local time ("always up"
// or "never up" when there are none), and the mutual moon window: the spans
// of the UTC day with the moon at or above a chosen elevation at both ends.
// The ephemeris is made once per instant and per day; a request costs only
// the location's own places and crossings. A typed time that does not read
// is a value: its reason is shown and the last good time kept. Talks to the
// window only through CSkyView.
#pragma once

#include "app/RequestListener.h"
#include "locator/Locator.h"
#include "sky/Sky.h"

#include <memory>
#include <optional>
#include <string>

// The texts the window shows, each plain text of a few lines.
struct CSkyTexts
{
  std::string Time;     // "2026-03-20T14:46:00Z (now)" or the reason a typed time is refused
  std::string Home;     // "No Home" without one
  std::string Location; // "No location" without one
  std::string Mutual;   // the spans, or why there are none
};

class CSkyView
{
public:
  virtual ~CSkyView() = default;
  virtual void ShowSky(const CSkyTexts& texts) = 0;
  virtual bool IsOnScreen() const = 0;
};

class CSkyLogic : public CRequestListener
{
public:
  explicit CSkyLogic(CSkyView& view, UtcSeconds (*clock)() = UtcNow) : View(view), Clock(clock) {}

  void RequestDone(const CRecord& record, const CLocator* home) override;
  // The window has just been shown, or a minute has passed: the texts afresh.
  void Shown() { Refresh(); }
  void MinuteTick()
  {
    if (!Typed && View.IsOnScreen())
      Refresh();
  }
  // The time field: empty for now, else an ISO 8601 UTC time. False when it does not read.
  bool SetTime(const std::string& text);
  void SetMoonElevation(double degrees);
  double MoonElevation() const { return MoonElevationDeg; }

  // The instant shown: the typed time, or the clock's.
  UtcSeconds Instant() const { return Typed ? *Typed : Clock(); }
  // The moon seen from Home now, for the rotator; false without a Home.
  bool MoonFromHome(CSkyPlace& moon);

private:
  void Refresh();
  // The ephemeris of the instant and its day, made afresh only when they change.
  void Prepare(UtcSeconds instant);
  std::string Describe(const CLocator& place, const CPlaceDay& day) const;

  CSkyView& View;
  UtcSeconds (*Clock)();
  std::optional<UtcSeconds> Typed;
  std::string TimeError;
  double MoonElevationDeg = DefaultMoonWindowElevationDeg;
  CLocator Location;
  CLocator Home;
  bool HasHome = false;
  std::unique_ptr<CSkyInstant> Now;
  std::unique_ptr<CSkyDay> Day;
  // Home's day, kept while Home, the day and the elevation stay.
  std::optional<CPlaceDay> HomeDay;
};

// "06:04" local time (the system's zone) of an instant.
std::string LocalClockText(UtcSeconds instant);
