#include "sky/Sky.h"

#include <libnova/earth.h>
#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/precession.h>
#include <libnova/sidereal_time.h>
#include <libnova/solar.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace
{
constexpr double Degree = std::numbers::pi / 180.0;
constexpr double KmPerAu = 149597870.7;
// WGS84, for the place's distance from the Earth's centre.
constexpr double EquatorRadiusKm = 6378.137;
constexpr double Flattening = 1.0 / 298.257223563;
// Mean radii of the bodies' discs, km.
constexpr double SunRadiusKm = 695700.0;
constexpr double MoonRadiusKm = 1737.4;
// The mean obliquity of J2000, in which libnova gives the moon's vector.
constexpr double ObliquityJ2000Deg = 23.4392911;
// The sidereal rate, degrees of rotation per second of UT.
constexpr double SiderealDegPerSecond = 360.98564736629 / SecondsPerDay;
// The day's table: a node every three hours from six hours before midnight
// to six after the next. The moon's path bends so slowly that four nodes
// give it to far better than an arcsecond.
constexpr double TableStep = 3.0 * 3600.0;
constexpr double TableMargin = 6.0 * 3600.0;
constexpr int TableNodes = static_cast<int>((SecondsPerDay + 2 * TableMargin) / TableStep) + 1;
// Events are looked for in hourly steps, each pair with its neighbour fitted
// by a parabola so that two crossings within one step are found too.
constexpr double SearchStep = 3600.0;
constexpr int SearchSteps = static_cast<int>(SecondsPerDay / SearchStep);
// A crossing is refined until it is known to this many seconds.
constexpr double CrossingSeconds = 1.0;

double Normalized360(double degrees)
{
  const double r = std::fmod(degrees, 360.0);
  return r < 0.0 ? r + 360.0 : r;
}

// libnova keeps the last nutation it worked out and gives it again for any
// date near that one; asked first for a far date, it works this one out
// afresh, so that a result never depends on what was asked before.
constexpr double FarDays = 1000.0;
void ForgetNutation(double jd)
{
  ln_nutation scratch{};
  ln_get_nutation(jd + FarDays, &scratch);
}

// Apparent place of date from libnova's J2000 place: precession by libnova,
// then nutation by the first-order rotation of its angles.
CBodyVector OfDate(ln_equ_posn j2000, double distanceKm, double jde)
{
  ln_equ_posn mean{};
  ln_get_equ_prec(&j2000, jde, &mean);
  ln_nutation nutation{};
  ForgetNutation(jde);
  ln_get_nutation(jde, &nutation);
  const double e = (nutation.ecliptic + nutation.obliquity) * Degree;
  const double ra = mean.ra * Degree;
  const double dec = mean.dec * Degree;
  const double dra = (std::cos(e) + std::sin(e) * std::sin(ra) * std::tan(dec)) * nutation.longitude -
                     std::cos(ra) * std::tan(dec) * nutation.obliquity;
  const double ddec = std::sin(e) * std::cos(ra) * nutation.longitude + std::sin(ra) * nutation.obliquity;
  const double a = ra + dra * Degree;
  const double d = dec + ddec * Degree;
  return {distanceKm * std::cos(d) * std::cos(a), distanceKm * std::cos(d) * std::sin(a),
          distanceKm * std::sin(d)};
}

CBodyVector BodyAt(ESkyBody body, double instant)
{
  const double jde = JulianDayUt(instant) + DeltaTSeconds(instant) / SecondsPerDay;
  if (body == ESkyBody::Sun)
  {
    ln_equ_posn sun{};
    ln_get_solar_equ_coords(jde, &sun);
    return OfDate(sun, ln_get_earth_solar_dist(jde) * KmPerAu, jde);
  }
  // Precision 0: every term of the series.
  ln_rect_posn moon{};
  ln_get_lunar_geo_posn(jde, &moon, 0.0);
  const double e = ObliquityJ2000Deg * Degree;
  const double x = moon.X;
  const double y = moon.Y * std::cos(e) - moon.Z * std::sin(e);
  const double z = moon.Y * std::sin(e) + moon.Z * std::cos(e);
  const double distance = std::sqrt(x * x + y * y + z * z);
  const ln_equ_posn j2000{Normalized360(std::atan2(y, x) / Degree), std::asin(z / distance) / Degree};
  return OfDate(j2000, distance, jde);
}

double SiderealAt(double instant)
{
  ForgetNutation(JulianDayUt(instant));
  return ln_get_apparent_sidereal_time(JulianDayUt(instant)) * 15.0;
}

bool IsOnGlobe(double latitude, double longitude)
{
  return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

CSkyPlace Nowhere()
{
  const double nan = std::nan("");
  return {nan, nan, nan};
}
} // namespace

// The place on the ellipsoid, at sea level: its local frame and its vector
// from the Earth's centre, in the equator of date, km.
class CObserver
{
public:
  double SinLat = 0.0;
  double CosLat = 0.0;
  double RhoCos = 0.0; // distance from the axis, km
  double RhoSin = 0.0; // height above the equator's plane, km
  double Longitude = 0.0;
  double CosLon = 0.0;
  double SinLon = 0.0;

  CObserver(double latitude, double longitude) : Longitude(longitude)
  {
    SinLat = std::sin(latitude * Degree);
    CosLat = std::cos(latitude * Degree);
    CosLon = std::cos(longitude * Degree);
    SinLon = std::sin(longitude * Degree);
    const double e2 = Flattening * (2.0 - Flattening);
    const double n = EquatorRadiusKm / std::sqrt(1.0 - e2 * SinLat * SinLat);
    RhoCos = n * CosLat;
    RhoSin = n * (1.0 - e2) * SinLat;
  }

  // The body as seen from here: elevation from the ellipsoid's normal.
  CSkyPlace See(const CBodyVector& body, double siderealDeg) const
  {
    return SeeAt(body, std::cos(siderealDeg * Degree), std::sin(siderealDeg * Degree));
  }

  // The elevation alone (degrees) and the distance (km): what the search for
  // crossings needs, without the azimuth's arctangent.
  double ElevationOf(const CBodyVector& body, double siderealDeg, double& distance) const
  {
    const double lst = (siderealDeg + Longitude) * Degree;
    return ElevationAt(body, std::cos(lst), std::sin(lst), distance);
  }

  // The same, given the cosine and sine of the local sidereal angle.
  double ElevationAt(const CBodyVector& body, double c, double s, double& distance) const
  {
    const double x = body.X - RhoCos * c;
    const double y = body.Y - RhoCos * s;
    const double z = body.Z - RhoSin;
    distance = std::sqrt(x * x + y * y + z * z);
    const double up = CosLat * (c * x + s * y) + SinLat * z;
    return std::asin(std::clamp(up / distance, -1.0, 1.0)) / Degree;
  }

  // The same, given the cosine and sine of the Greenwich sidereal angle.
  CSkyPlace SeeAt(const CBodyVector& body, double cosSidereal, double sinSidereal) const
  {
    const double c = cosSidereal * CosLon - sinSidereal * SinLon;
    const double s = sinSidereal * CosLon + cosSidereal * SinLon;
    const double x = body.X - RhoCos * c;
    const double y = body.Y - RhoCos * s;
    const double z = body.Z - RhoSin;
    const double up = CosLat * (c * x + s * y) + SinLat * z;
    const double north = -SinLat * (c * x + s * y) + CosLat * z;
    const double east = -s * x + c * y;
    const double distance = std::sqrt(x * x + y * y + z * z);
    CSkyPlace place;
    place.DistanceKm = distance;
    place.ElevationDeg = std::asin(std::clamp(up / distance, -1.0, 1.0)) / Degree;
    place.AzimuthDeg = Normalized360(std::atan2(east, north) / Degree);
    return place;
  }
};

namespace
{

// The first count items in order: a handful at most. (Insertion by hand:
// std::sort over part of a fixed array draws a false bounds warning.)
template <typename T, std::size_t N, typename Less>
void SortFirst(std::array<T, N>& items, int count, Less less)
{
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && less(items[static_cast<std::size_t>(j)], items[static_cast<std::size_t>(j - 1)]); --j)
      std::swap(items[static_cast<std::size_t>(j)], items[static_cast<std::size_t>(j - 1)]);
}

double BodyRadiusKm(ESkyBody body) { return body == ESkyBody::Sun ? SunRadiusKm : MoonRadiusKm; }
} // namespace

CSkyInstant::CSkyInstant(UtcSeconds instant) : When(instant)
{
  const auto t = static_cast<double>(instant);
  SiderealDeg = SiderealAt(t);
  Bodies[0] = BodyAt(ESkyBody::Sun, t);
  Bodies[1] = BodyAt(ESkyBody::Moon, t);
}

CSkyPlace CSkyInstant::Place(ESkyBody body, double latitude, double longitude) const
{
  if (!IsOnGlobe(latitude, longitude))
    return Nowhere();
  return CObserver(latitude, longitude).See(Bodies[static_cast<int>(body)], SiderealDeg);
}

CGeocentric CSkyInstant::Geocentric(ESkyBody body) const
{
  const CBodyVector& v = Bodies[static_cast<int>(body)];
  const double distance = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  return {std::asin(v.Z / distance) / Degree, distance};
}

CSkyDay::CSkyDay(UtcSeconds instant) : DayStart(UtcDayStart(instant))
{
  const auto start = static_cast<double>(DayStart);
  SiderealDeg = SiderealAt(start);
  for (ESkyBody body : {ESkyBody::Sun, ESkyBody::Moon})
  {
    std::vector<CBodyVector>& table = Table[static_cast<int>(body)];
    table.reserve(TableNodes);
    for (int i = 0; i < TableNodes; ++i)
      table.push_back(BodyAt(body, start - TableMargin + i * TableStep));
    std::vector<CBodyVector>& samples = SampleBodies[static_cast<int>(body)];
    for (int i = 0; i <= SearchSteps; ++i)
      samples.push_back(Interpolate(body, i * SearchStep));
  }
  for (int i = 0; i <= SearchSteps; ++i)
  {
    const double sidereal = (SiderealDeg + SiderealDegPerSecond * i * SearchStep) * Degree;
    SampleCos.push_back(std::cos(sidereal));
    SampleSin.push_back(std::sin(sidereal));
  }
}

CBodyVector CSkyDay::Interpolate(ESkyBody body, double seconds) const
{
  const std::vector<CBodyVector>& table = Table[static_cast<int>(body)];
  // Four nodes around the time: the second and third bracket it.
  const double place = (seconds + TableMargin) / TableStep;
  const int first = std::clamp(static_cast<int>(std::floor(place)) - 1, 0, TableNodes - 4);
  const double u = place - first;
  // Lagrange's weights for nodes 0..3, written out.
  const double weights[4] = {-(u - 1) * (u - 2) * (u - 3) / 6, u * (u - 2) * (u - 3) / 2,
                             -u * (u - 1) * (u - 3) / 2, u * (u - 1) * (u - 2) / 6};
  CBodyVector v;
  for (int i = 0; i < 4; ++i)
  {
    const CBodyVector& node = table[static_cast<std::size_t>(first + i)];
    v.X += weights[i] * node.X;
    v.Y += weights[i] * node.Y;
    v.Z += weights[i] * node.Z;
  }
  return v;
}

CSkyPlace CSkyDay::Place(ESkyBody body, double seconds, double latitude, double longitude) const
{
  if (!IsOnGlobe(latitude, longitude))
    return Nowhere();
  return CObserver(latitude, longitude)
      .See(Interpolate(body, seconds), SiderealDeg + SiderealDegPerSecond * seconds);
}

struct CSkyDay::CSamples
{
  double Elevation[SearchSteps + 1];
  double Radius[SearchSteps + 1];
};

void CSkyDay::Sample(ESkyBody body, const CObserver& observer, CSamples& samples) const
{
  const std::vector<CBodyVector>& bodies = SampleBodies[static_cast<int>(body)];
  const double radius = BodyRadiusKm(body);
  for (int i = 0; i <= SearchSteps; ++i)
  {
    const auto k = static_cast<std::size_t>(i);
    const double c = SampleCos[k] * observer.CosLon - SampleSin[k] * observer.SinLon;
    const double s = SampleSin[k] * observer.CosLon + SampleCos[k] * observer.SinLon;
    double distance = 0.0;
    samples.Elevation[i] = observer.ElevationAt(bodies[k], c, s, distance);
    samples.Radius[i] = radius / distance / Degree; // small: the angle is its sine
  }
}

CRiseSet CSkyDay::Crossings(ESkyBody body, double thresholdDeg, bool upperLimb,
                            const CObserver& observer, const CSamples& samples) const
{
  CRiseSet events;
  const double radius = BodyRadiusKm(body);
  // Height of the limb or centre above the threshold, degrees.
  auto above = [&](double seconds) {
    double distance = 0.0;
    const double elevation = observer.ElevationOf(
        Interpolate(body, seconds), SiderealDeg + SiderealDegPerSecond * seconds, distance);
    const double limb = upperLimb ? std::asin(radius / distance) / Degree : 0.0;
    return elevation + limb - thresholdDeg;
  };
  auto note = [&](double a, double fa, double b, double fb) {
    // Regula falsi, Illinois: the sign change lies in [a, b].
    const bool rising = fa < fb;
    int side = 0;
    while (b - a > CrossingSeconds)
    {
      const double m = std::clamp(b - fb * (b - a) / (fb - fa), a + CrossingSeconds / 4,
                                  b - CrossingSeconds / 4);
      const double fm = above(m);
      if ((fm < 0.0) == (fa < 0.0))
      {
        a = m;
        fa = fm;
        if (side == -1)
          fb /= 2;
        side = -1;
      }
      else
      {
        b = m;
        fb = fm;
        if (side == 1)
          fa /= 2;
        side = 1;
      }
    }
    const auto when = DayStart + static_cast<UtcSeconds>(std::llround((a + b) / 2));
    if (when >= DayStart + SecondsPerDay)
      return;
    if (rising && events.RiseCount < MaxSkyEvents)
      events.Rises[static_cast<std::size_t>(events.RiseCount++)] = when;
    else if (!rising && events.SetCount < MaxSkyEvents)
      events.Sets[static_cast<std::size_t>(events.SetCount++)] = when;
  };
  double f[SearchSteps + 1];
  for (int i = 0; i <= SearchSteps; ++i)
    f[i] = samples.Elevation[i] + (upperLimb ? samples.Radius[i] : 0.0) - thresholdDeg;
  events.UpAtStart = f[0] >= 0.0;
  for (int i = 0; i < SearchSteps; ++i)
  {
    const double a = i * SearchStep;
    const double b = a + SearchStep;
    if ((f[i] < 0.0) != (f[i + 1] < 0.0))
    {
      note(a, f[i], b, f[i + 1]);
      continue;
    }
    // No change of sign: a parabola through this step and the next (or the
    // last step's neighbours) says whether the curve dips across and back.
    const int c = std::min(i, SearchSteps - 2);
    const double y0 = f[c];
    const double y1 = f[c + 1];
    const double y2 = f[c + 2];
    const double curve = (y0 + y2) / 2 - y1;
    if (curve == 0.0)
      continue;
    const double slope = (y2 - y0) / 2;
    const double x = -slope / (2 * curve); // the extremum, in steps from c + 1
    const double extremum = y1 + slope * x + curve * x * x;
    const double at = (c + 1 + x) * SearchStep;
    if (at <= a || at >= b || (extremum < 0.0) == (f[i] < 0.0))
      continue;
    // Both crossings lie on either side of the extremum, checked on the true curve.
    const double fm = above(at);
    if ((fm < 0.0) == (f[i] < 0.0))
      continue;
    note(a, f[i], at, fm);
    note(at, fm, b, f[i + 1]);
  }
  SortFirst(events.Rises, events.RiseCount, std::less<>());
  SortFirst(events.Sets, events.SetCount, std::less<>());
  return events;
}

CPlaceDay CSkyDay::Describe(double latitude, double longitude, double moonElevationDeg,
                            bool twilight) const
{
  CPlaceDay day;
  if (!IsOnGlobe(latitude, longitude))
    return day;
  const CObserver observer(latitude, longitude);
  CSamples samples;
  Sample(ESkyBody::Sun, observer, samples);
  day.Sun = Crossings(ESkyBody::Sun, -HorizonRefractionDeg, true, observer, samples);
  if (twilight)
    day.Civil = Crossings(ESkyBody::Sun, CivilTwilightDeg, false, observer, samples);
  Sample(ESkyBody::Moon, observer, samples);
  day.Moon = Crossings(ESkyBody::Moon, -HorizonRefractionDeg, true, observer, samples);
  day.MoonAbove = Spans(Crossings(ESkyBody::Moon, moonElevationDeg, false, observer, samples));
  return day;
}

CRiseSet CSkyDay::RiseSet(ESkyBody body, double latitude, double longitude) const
{
  if (!IsOnGlobe(latitude, longitude))
    return {};
  const CObserver observer(latitude, longitude);
  CSamples samples;
  Sample(body, observer, samples);
  return Crossings(body, -HorizonRefractionDeg, true, observer, samples);
}

CRiseSet CSkyDay::CivilTwilight(double latitude, double longitude) const
{
  if (!IsOnGlobe(latitude, longitude))
    return {};
  const CObserver observer(latitude, longitude);
  CSamples samples;
  Sample(ESkyBody::Sun, observer, samples);
  return Crossings(ESkyBody::Sun, CivilTwilightDeg, false, observer, samples);
}

CMoonSpans CSkyDay::MoonAbove(double elevationDeg, double latitude, double longitude) const
{
  if (!IsOnGlobe(latitude, longitude))
    return {};
  const CObserver observer(latitude, longitude);
  CSamples samples;
  Sample(ESkyBody::Moon, observer, samples);
  return Spans(Crossings(ESkyBody::Moon, elevationDeg, false, observer, samples));
}

CMoonSpans CSkyDay::Spans(const CRiseSet& events) const
{
  CMoonSpans spans;
  // Rises and sets alternate: walk them in time order.
  UtcSeconds start = DayStart;
  bool up = events.UpAtStart;
  int r = 0;
  int s = 0;
  while (r < events.RiseCount || s < events.SetCount)
  {
    const bool riseNext =
        s == events.SetCount ||
        (r < events.RiseCount && events.Rises[static_cast<std::size_t>(r)] < events.Sets[static_cast<std::size_t>(s)]);
    if (riseNext)
    {
      start = events.Rises[static_cast<std::size_t>(r++)];
      up = true;
    }
    else
    {
      const UtcSeconds end = events.Sets[static_cast<std::size_t>(s++)];
      if (up && spans.Count < static_cast<int>(spans.Spans.size()))
        spans.Spans[static_cast<std::size_t>(spans.Count++)] = {start, end};
      up = false;
    }
  }
  if (up && spans.Count < static_cast<int>(spans.Spans.size()))
    spans.Spans[static_cast<std::size_t>(spans.Count++)] = {start, DayStart + SecondsPerDay};
  return spans;
}

CMoonSpans CommonSpans(const CMoonSpans& a, const CMoonSpans& b)
{
  CMoonSpans common;
  for (int i = 0; i < a.Count; ++i)
    for (int j = 0; j < b.Count; ++j)
    {
      const CSkySpan& x = a.Spans[static_cast<std::size_t>(i)];
      const CSkySpan& y = b.Spans[static_cast<std::size_t>(j)];
      const UtcSeconds start = std::max(x.Start, y.Start);
      const UtcSeconds end = std::min(x.End, y.End);
      if (start < end && common.Count < static_cast<int>(common.Spans.size()))
        common.Spans[static_cast<std::size_t>(common.Count++)] = {start, end};
    }
  SortFirst(common.Spans, common.Count,
            [](const CSkySpan& x, const CSkySpan& y) { return x.Start < y.Start; });
  return common;
}
