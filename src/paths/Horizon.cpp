/*
 * Finds, for each radial around home, the terrain point with the highest elevation angle seen from
 * the antenna top. ComputeHorizon validates the profile and horizon options. It then walks each
 * azimuth out to the range in equal steps, no coarser than DefaultProfileStep finds along that
 * radial. Each height read from CTerrainSources becomes an angle through HorizonElevation on the
 * k-scaled sphere. An optional progress callback can stop the work between radials.
 */
#include "paths/Horizon.h"

#include "paths/Path.h"
#include "terrain/TerrainSources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace
{
constexpr double MetresPerKm = 1000.0;
constexpr double RadToDeg = 180.0 / std::numbers::pi;
// Slack when counting radials, so 360 / 1 gives 360 and not 361.
constexpr double CountSlack = 1e-9;

// Round-trip text for the limits named in messages, so 0.1 reads "0.1" and 1000 reads "1000";
// empty if the buffer were too small.
std::string Shortest(double value)
{
  char buffer[32];
  const auto [end, code] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

EHorizonGround GroundOf(const CTerrainHeight& height)
{
  switch (height.Kind)
  {
  case EHeightKind::Land: return EHorizonGround::Land;
  case EHeightKind::Sea: return EHorizonGround::Sea;
  case EHeightKind::None: break;
  }
  return EHorizonGround::None;
}
} // namespace

const char* HorizonGroundText(EHorizonGround ground)
{
  switch (ground)
  {
  case EHorizonGround::Land: return "land";
  case EHorizonGround::Sea: return "sea";
  case EHorizonGround::None: return "none";
  }
  return "";
}

std::string CheckHorizonOptions(double stepDeg, double rangeKm)
{
  // isfinite comes first because NaN fails every comparison and would pass both range tests.
  if (!std::isfinite(stepDeg) || stepDeg < MinHorizonStepDeg || stepDeg > MaxHorizonStepDeg)
    return "must be from " + Shortest(MinHorizonStepDeg) + " to " + Shortest(MaxHorizonStepDeg) +
           " degrees";
  if (!std::isfinite(rangeKm) || rangeKm <= 0.0 || rangeKm > MaxHorizonRangeKm)
    return "must be above 0 and at most " + Shortest(MaxHorizonRangeKm) + " km";
  return "";
}

bool ReadHorizonNumber(const std::string& text, double& value)
{
  // One reader of numbers for every option: fractions too, like k.
  return ReadPositiveNumber(text, value);
}

// With k = 4/3 the radius is about 8504 km. Antenna and target both at 0 m and 10 km apart give an
// angle of 0.00118 rad and a rise of about -5.9 m over a 10 km run, so about -0.034 degrees:
// curvature alone puts equal ground below the horizontal.
double HorizonElevation(double heightM, double targetM, double distanceKm, double earthFactor)
{
  const double radiusM = earthFactor * EarthRadius * MetresPerKm;
  const double angle = distanceKm * MetresPerKm / radiusM;
  // The target in the plane of the radial, the earth's centre at the origin
  // and the antenna straight up: its rise and its run seen from the antenna.
  const double rise = (radiusM + targetM) * std::cos(angle) - (radiusM + heightM);
  const double run = (radiusM + targetM) * std::sin(angle);
  return std::atan2(rise, run) * RadToDeg;
}

bool ComputeHorizon(const CLocator& home, const CHorizonOptions& options, CTerrainSources& terrain,
                    CHorizon& horizon, CProfileOptionError& error, const CHorizonProgress& progress)
{
  error = CheckProfileOptions(options.Profile);
  if (error.IsError())
    return false;
  if (std::string why = CheckHorizonOptions(options.StepDeg, options.RangeKm); !why.empty())
  {
    error = {EProfileField::Step, why, true};
    return false;
  }

  // Reset only once the options pass, so a refused call leaves horizon as it was, while a stopped
  // call leaves it partly filled.
  horizon = CHorizon();
  horizon.Options = options;
  horizon.HomeLatitude = home.GetLatitude();
  horizon.HomeLongitude = home.GetLongitude();
  const CTerrainHeight homeHeight = terrain.GetHeight(horizon.HomeLatitude, horizon.HomeLongitude);
  horizon.HomeHasHeight = homeHeight.Kind != EHeightKind::None;
  horizon.HomeGroundM = homeHeight.Kind == EHeightKind::Land ? homeHeight.Interpolated : 0.0;
  horizon.AntennaTopM = horizon.HomeGroundM + options.Profile.HomeAntennaM;

  // Radials stay below 360 degrees: a step of 1 gives 360, a step of 0.7 gives ceil(514.29) = 515
  // with the last at 359.8, and a step of 90 gives 4.
  const int count =
      std::max(1, static_cast<int>(std::ceil(360.0 / options.StepDeg - CountSlack)));
  // A zero-length path used only to run GetDestination from home on any bearing.
  const CPath start(home, home);
  const double k = options.Profile.EarthFactor;
  horizon.Radials.reserve(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r)
  {
    // Asked before each radial with the count done so far; the final call after the loop only
    // reports completion, and its answer is ignored.
    if (progress && !progress(r, count))
    {
      // An empty error together with false tells the caller the work was stopped, not refused.
      error = {};
      return false;
    }
    CHorizonRadial radial;
    radial.AzimuthDeg = r * options.StepDeg;
    double endLat = 0.0;
    double endLon = 0.0;
    start.GetDestination(radial.AzimuthDeg, options.RangeKm, endLat, endLon);
    // As fine as the terrain along the radial, as the profile samples it.
    double stepM = DefaultProfileStep(home, CLocator(endLat, endLon), terrain);
    const double rangeM = options.RangeKm * MetresPerKm;
    // The step is then evened out so the last sample lands exactly on the range: 100 km at a 30 m
    // step gives 3334 samples of about 29.99 m, or fewer if MaxProfileSamples caps them.
    const int samples = std::min(MaxProfileSamples, static_cast<int>(std::ceil(rangeM / stepM)));
    stepM = rangeM / samples;
    horizon.StepM = r == 0 ? stepM : std::min(horizon.StepM, stepM);

    bool first = true;
    bool anySea = false;
    bool anyLand = false;
    // Starts at 1 because at home the run is 0 and the angle would be -90 degrees.
    for (int i = 1; i <= samples; ++i)
    {
      const double distanceKm = i * stepM / MetresPerKm;
      double lat = 0.0;
      double lon = 0.0;
      start.GetDestination(radial.AzimuthDeg, distanceKm, lat, lon);
      const CTerrainHeight height = terrain.GetHeight(lat, lon);
      const double groundM = height.Kind == EHeightKind::Land ? height.Interpolated : 0.0;
      if (height.Kind == EHeightKind::None)
        radial.Incomplete = true;
      else if (height.Kind == EHeightKind::Sea)
        anySea = true;
      else
        anyLand = true;
      const double elevation = HorizonElevation(horizon.AntennaTopM, groundM, distanceKm, k);
      // The first sample is kept whatever its angle, so a radial of falling ground still names a
      // point; strict > keeps the nearer of two equal angles.
      if (first || elevation > radial.ElevationDeg)
      {
        first = false;
        radial.ElevationDeg = elevation;
        radial.DistanceKm = distanceKm;
        radial.Latitude = lat;
        radial.Longitude = lon;
        radial.GroundM = groundM;
        radial.Ground = GroundOf(height);
      }
    }
    // A radial with no height anywhere is not AllSea.
    radial.AllSea = anySea && !anyLand;
    horizon.Radials.push_back(radial);
  }
  if (progress)
    progress(count, count);
  error = {};
  return true;
}
