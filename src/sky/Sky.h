// The sun and the moon seen from a place on the WGS84 ellipsoid: azimuth
// (degrees true, 0 up to 360 clockwise from north) and elevation (degrees,
// topocentric, no refraction) at a UTC instant; and for a UTC day the times
// of sunrise, sunset, civil twilight and moonrise and moonset as almanacs
// give them: the upper limb on a horizon lowered 34' for refraction (civil
// twilight: the sun's centre 6 degrees down); and the spans of that day when
// the moon stands above a chosen elevation.
//
// The geocentric places of both bodies come from libnova (Debian's
// libnova-dev): a maintained library with VSOP87 for the sun and the full
// ELP 2000-82B series for the moon, precession and nutation, so no series is
// typed in here (ERFA has no lunar theory: its moon would have to be typed
// in). Its own rise and set search is not used: it searches a local day
// from a rough position, while a place's UTC day may hold two moonrises or
// none, and the limb and parallax must be those of the place.
//
// The ephemeris is the costly part (milliseconds for the moon), so it is
// computed once per instant (CSkyInstant) or per UTC day (CSkyDay, the
// bodies tabulated every few hours and interpolated) and then serves any
// number of places in microseconds. Instants are UtcSeconds
// (sky/SkyTime.h) in SkyFirstYear..SkyLastYear; positions WGS84 degrees,
// north and east positive. Nothing here fails: a position outside the
// globe gives NaN numbers and no events.
#pragma once

#include "sky/SkyTime.h"

#include <array>
#include <vector>

enum class ESkyBody
{
  Sun,
  Moon,
};

// Almanacs' refraction at the horizon, degrees, and the sun's depth for civil twilight.
inline constexpr double HorizonRefractionDeg = 34.0 / 60.0;
inline constexpr double CivilTwilightDeg = -6.0;
// The elevation above which the moon counts for the mutual moon window, by default.
inline constexpr double DefaultMoonWindowElevationDeg = 5.0;

struct CSkyPlace
{
  double AzimuthDeg = 0.0;
  double ElevationDeg = 0.0;
  // From the place to the body's centre, km (for the moon; the sun's too).
  double DistanceKm = 0.0;
};

// Geocentric declination, degrees, and distance, km, at the instant.
struct CGeocentric
{
  double DeclinationDeg = 0.0;
  double DistanceKm = 0.0;
};

// One body's geocentric place: a vector in the true equator and equinox of
// the date, km.
struct CBodyVector
{
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

// The ephemeris at one instant, for any number of places.
class CSkyInstant
{
public:
  explicit CSkyInstant(UtcSeconds instant);
  UtcSeconds Instant() const { return When; }

  CSkyPlace Place(ESkyBody body, double latitude, double longitude) const;
  CGeocentric Geocentric(ESkyBody body) const;

private:
  UtcSeconds When;
  double SiderealDeg = 0.0; // Greenwich apparent sidereal time
  CBodyVector Bodies[2];
};

// What a body does in one UTC day at one place: up to MaxSkyEvents rises and
// sets in time order (rarely more than one of each); with none, whether it
// stayed up (AlwaysUp) or down the whole day.
inline constexpr int MaxSkyEvents = 4;
struct CRiseSet
{
  std::array<UtcSeconds, MaxSkyEvents> Rises{};
  std::array<UtcSeconds, MaxSkyEvents> Sets{};
  int RiseCount = 0;
  int SetCount = 0;
  bool UpAtStart = false; // above the horizon at 00:00 UTC
  bool AlwaysUp() const { return RiseCount == 0 && SetCount == 0 && UpAtStart; }
  bool NeverUp() const { return RiseCount == 0 && SetCount == 0 && !UpAtStart; }
};

// A span of the day, [Start, End] (clipped to the day).
struct CSkySpan
{
  UtcSeconds Start = 0;
  UtcSeconds End = 0;
};

// Every span of the day when the moon's centre stands at or above an elevation.
struct CMoonSpans
{
  std::array<CSkySpan, MaxSkyEvents + 1> Spans{};
  int Count = 0;
};

// Everything a place's UTC day holds, worked out together (each body's
// path sampled once).
struct CPlaceDay
{
  CRiseSet Sun;
  CRiseSet Moon;
  CRiseSet Civil;
  CMoonSpans MoonAbove;
};

class CObserver;

// The places of both bodies over one UTC day (with a margin), for the day's
// events at any number of places.
class CSkyDay
{
public:
  // Any instant of the day.
  explicit CSkyDay(UtcSeconds instant);
  UtcSeconds Start() const { return DayStart; }

  // Rise and set of the upper limb with almanac refraction.
  CRiseSet RiseSet(ESkyBody body, double latitude, double longitude) const;
  // Civil twilight: the sun's centre at -6 degrees; "rises" are dawns.
  CRiseSet CivilTwilight(double latitude, double longitude) const;
  // The spans when the moon's centre is at or above elevationDeg (topocentric, no refraction).
  CMoonSpans MoonAbove(double elevationDeg, double latitude, double longitude) const;

  // Sun, moon, civil twilight (unless not wanted) and the moon's spans above moonElevationDeg.
  CPlaceDay Describe(double latitude, double longitude, double moonElevationDeg,
                     bool twilight = true) const;

  // The body's topocentric place at a time of the day, interpolated.
  CSkyPlace Place(ESkyBody body, double seconds, double latitude, double longitude) const;

private:
  // One body's table: vectors every TableStep seconds from DayStart - margin.
  CBodyVector Interpolate(ESkyBody body, double seconds) const;
  // The body's elevation (degrees) and disc radius (degrees) at each search sample.
  struct CSamples;
  void Sample(ESkyBody body, const CObserver& observer, CSamples& samples) const;
  // The events of the elevation crossing the threshold, upper limb or centre.
  CRiseSet Crossings(ESkyBody body, double thresholdDeg, bool upperLimb, const CObserver& observer,
                     const CSamples& samples) const;
  CMoonSpans Spans(const CRiseSet& events) const;

  UtcSeconds DayStart;
  double SiderealDeg = 0.0; // at DayStart
  std::vector<CBodyVector> Table[2];
  // The bodies and the sidereal angle at each search sample, for every place.
  std::vector<CBodyVector> SampleBodies[2];
  std::vector<double> SampleCos;
  std::vector<double> SampleSin;
};

// The spans common to both, in time order.
CMoonSpans CommonSpans(const CMoonSpans& a, const CMoonSpans& b);
