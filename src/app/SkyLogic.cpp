/*
 * Computes the Sky window's texts. RequestDone, SetTime and SetMoonElevation update the state and
 * call Refresh only while the view is on screen. Refresh prepares the ephemeris, describes Home
 * and the location, and intersects their moon-above spans. Now and Day are replaced only when the
 * instant or the UTC day changes; HomeDay is cleared whenever Home, the day or the elevation
 * changes and is rebuilt lazily in Refresh, while the location's day is recomputed on every
 * Refresh.
 */
#include "app/SkyLogic.h"

#include "convert/Conversion.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace
{
// A number with a fixed count of decimals, without the locale.
std::string Fixed(double value, int decimals)
{
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // to_chars writes no terminator; the string runs from the buffer start to result.ptr.
  return std::string(text, result.ptr);
}

std::string ClockText(UtcSeconds instant)
{
  return UtcClockText(instant) + " UTC (" + LocalClockText(instant) + " local)";
}

template <std::size_t N>
std::string Events(const char* what, const std::array<UtcSeconds, N>& times, int count)
{
  std::string text = std::string(what) + ": ";
  for (int i = 0; i < count; ++i)
    text += (i ? ", " : "") + ClockText(times[static_cast<std::size_t>(i)]);
  return text;
}

// A body's rise and set lines, or the reason there are none.
std::string RiseSetText(const char* body, const char* rise, const char* set, const CRiseSet& events)
{
  // These two are tested before the counts, so a body with no crossings gives its reason instead
  // of two "none today" lines.
  if (events.AlwaysUp())
    return std::string(body) + ": up all day (no " + rise + " or " + set + ")\n";
  if (events.NeverUp())
    return std::string(body) + ": down all day (no " + rise + " or " + set + ")\n";
  std::string text;
  // Either line may be empty on its own: a moon that rises but does not set within the UTC day
  // gets a Moonrise line and "Moonset: none today".
  text += events.RiseCount ? Events(rise, events.Rises, events.RiseCount) : std::string(rise) + ": none today";
  text += '\n';
  text += events.SetCount ? Events(set, events.Sets, events.SetCount) : std::string(set) + ": none today";
  return text + '\n';
}
} // namespace

std::string LocalClockText(UtcSeconds instant)
{
  const auto t = static_cast<std::time_t>(instant);
  std::tm local{};
  // A failed conversion gives "?"; a zero from strftime means "HH:MM" and its terminator did not
  // fit in the 8 bytes.
  if (!localtime_r(&t, &local))
    return "?";
  char text[8];
  if (std::strftime(text, sizeof text, "%H:%M", &local) == 0)
    return "?";
  return text;
}

void CSkyLogic::RequestDone(const CRecord& record, const CLocator* home)
{
  Location = record.Location();
  // True when Home appears, disappears or moves in latitude or longitude; a Home re-sent at the
  // same coordinates keeps the cached HomeDay.
  const bool homeChanged =
      (home != nullptr) != HasHome ||
      (home && (home->GetLatitude() != Home.GetLatitude() || home->GetLongitude() != Home.GetLongitude()));
  HasHome = home != nullptr;
  if (home)
    Home = *home;
  if (homeChanged)
    HomeDay.reset();
  // The location and Home are stored even while the window is closed, so the texts are right as
  // soon as it opens.
  if (View.IsOnScreen())
    Refresh();
}

bool CSkyLogic::SetTime(const std::string& text)
{
  TimeError.clear();
  std::optional<UtcSeconds> typed;
  if (!text.empty())
  {
    UtcSeconds instant = 0;
    // On a failed read Typed keeps its previous value, so the last good time stays in use while
    // the Time line shows TimeError.
    if (!ReadUtcTime(text, instant, TimeError))
    {
      if (View.IsOnScreen())
        Refresh();
      return false;
    }
    typed = instant;
  }
  // An empty field clears Typed, which sends Instant() back to the clock.
  Typed = typed;
  if (View.IsOnScreen())
    Refresh();
  return true;
}

void CSkyLogic::SetMoonElevation(double degrees)
{
  // The negated range test also rejects NaN; an unchanged value returns early without dropping
  // HomeDay.
  if (!(degrees >= -90.0 && degrees <= 90.0) || degrees == MoonElevationDeg)
    return;
  MoonElevationDeg = degrees;
  HomeDay.reset();
  if (View.IsOnScreen())
    Refresh();
}

void CSkyLogic::Prepare(UtcSeconds instant)
{
  // Two refreshes within the same second reuse Now; a new UTC day replaces Day and drops HomeDay,
  // which was computed for the old day.
  if (!Now || Now->Instant() != instant)
    Now = std::make_unique<CSkyInstant>(instant);
  if (!Day || Day->Start() != UtcDayStart(instant))
  {
    Day = std::make_unique<CSkyDay>(instant);
    HomeDay.reset();
  }
}

bool CSkyLogic::MoonFromHome(CSkyPlace& moon)
{
  if (!HasHome || !Home.IsValid())
    return false;
  // Whole seconds: the rotator is sent a tenth of a degree.
  const UtcSeconds instant = Instant();
  // Only Now is prepared here, not Day, so HomeDay stays valid for the next Refresh.
  if (!Now || Now->Instant() != instant)
    Now = std::make_unique<CSkyInstant>(instant);
  moon = Now->Place(ESkyBody::Moon, Home.GetLatitude(), Home.GetLongitude());
  return true;
}

std::string CSkyLogic::Describe(const CLocator& place, const CPlaceDay& day) const
{
  const double latitude = place.GetLatitude();
  const double longitude = place.GetLongitude();
  // Now must already be prepared; Describe is called only from Refresh, after Prepare.
  const CSkyPlace sun = Now->Place(ESkyBody::Sun, latitude, longitude);
  const CSkyPlace moon = Now->Place(ESkyBody::Moon, latitude, longitude);
  const CGeocentric geocentric = Now->Geocentric(ESkyBody::Moon);
  std::string text;
  text += "Sun: azimuth " + Fixed(sun.AzimuthDeg, 2) + " deg, elevation " + Fixed(sun.ElevationDeg, 2) + " deg\n";
  text += "Moon: azimuth " + Fixed(moon.AzimuthDeg, 2) + " deg, elevation " + Fixed(moon.ElevationDeg, 2) + " deg\n";
  text += "Moon: " + Fixed(moon.DistanceKm, 0) + " km away, declination " +
          Fixed(geocentric.DeclinationDeg, 2) + " deg\n";
  text += RiseSetText("Sun", "Sunrise", "Sunset", day.Sun);
  text += RiseSetText("Civil twilight", "Dawn", "Dusk", day.Civil);
  text += RiseSetText("Moon", "Moonrise", "Moonset", day.Moon);
  // Each RiseSetText ends in a newline, so this drops only the last one.
  text.pop_back();
  return text;
}

void CSkyLogic::Refresh()
{
  const UtcSeconds instant = Instant();
  Prepare(instant);
  CSkyTexts texts;
  // A rejected typed time replaces the time line with its reason; " (now)" marks a time that
  // follows the clock.
  texts.Time = TimeError.empty() ? UtcTimeText(instant) + (Typed ? "" : " (now)")
                                 : "Time not read: " + TimeError;
  const bool hasLocation = Location.IsValid();
  const bool hasHome = HasHome && Home.IsValid();
  std::optional<CPlaceDay> there;
  if (hasLocation)
  {
    // The location's day is not cached; it is kept in there only for the mutual spans below.
    there = Day->Describe(Location.GetLatitude(), Location.GetLongitude(), MoonElevationDeg);
    texts.Location = Describe(Location, *there);
  }
  else
    texts.Location = "No location";
  if (hasHome)
  {
    if (!HomeDay)
      HomeDay = Day->Describe(Home.GetLatitude(), Home.GetLongitude(), MoonElevationDeg);
    texts.Home = Describe(Home, *HomeDay);
  }
  else
    texts.Home = "No Home: set one with Set as Home";
  const std::string above = "the moon " + Fixed(MoonElevationDeg, 1) + " deg or more up at both ends";
  if (!hasHome || !hasLocation)
    texts.Mutual = "Needs Home and a location";
  else
  {
    // Both days exist here: hasHome filled HomeDay just above, and hasLocation filled there.
    const CMoonSpans common = CommonSpans(HomeDay->MoonAbove, there->MoonAbove);
    if (common.Count == 0)
      texts.Mutual = "None today: never " + above;
    else
    {
      texts.Mutual = "Today, " + above + ":";
      for (int i = 0; i < common.Count; ++i)
      {
        const CSkySpan& span = common.Spans[static_cast<std::size_t>(i)];
        texts.Mutual += "\n" + ClockText(span.Start) + " to " + ClockText(span.End);
      }
    }
  }
  View.ShowSky(texts);
}
