// The horizon seen from Home's antenna: along each radial (azimuth, degrees
// clockwise from north) the terrain point, out to a range, that stands at the
// highest elevation angle, on a sphere of the effective radius k*R (the same
// k as the path profile) so that refraction bends the rays as the profile
// assumes. Radials are sampled at the finest terrain post spacing along them
// (the profile's default step). Angles are degrees, distances km, heights
// metres, positions WGS84 degrees. Failures are values: a bad option gives
// false with the reason (CProfileOptionError names Home's antenna or k; the
// step and range are checked by CheckHorizonOptions); a sample with no
// terrain height counts as 0 m and marks the radial Incomplete. A malformed
// GTOPO30 header throws CTerrainHeaderError from CTerrainSources.
#pragma once

#include "locator/Locator.h"
#include "paths/Profile.h"

#include <functional>
#include <string>
#include <vector>

class CTerrainSources;

inline constexpr double DefaultHorizonStepDeg = 1.0;
inline constexpr double DefaultHorizonRangeKm = 100.0;
// Past these a horizon is no longer a quick look: 3600 radials, 1000 km.
inline constexpr double MinHorizonStepDeg = 0.1;
inline constexpr double MaxHorizonStepDeg = 90.0;
inline constexpr double MaxHorizonRangeKm = 1000.0;

struct CHorizonOptions
{
  double StepDeg = DefaultHorizonStepDeg;
  double RangeKm = DefaultHorizonRangeKm;
  // Home's antenna height and k are read from here; the rest is unused.
  CProfileOptions Profile;
};

// What the highest point of a radial stands on.
enum class EHorizonGround
{
  Land,
  Sea,  // GTOPO30's sea, counted as 0 m
  None, // no source has a height there (counted as 0 m)
};

const char* HorizonGroundText(EHorizonGround ground); // "land", "sea", "none"

struct CHorizonRadial
{
  double AzimuthDeg = 0.0;
  double ElevationDeg = 0.0; // of the highest point, above the horizontal at the antenna
  double DistanceKm = 0.0;   // to that point along the ground
  double Latitude = 0.0;
  double Longitude = 0.0;
  double GroundM = 0.0; // that point's height as used
  EHorizonGround Ground = EHorizonGround::None;
  bool Incomplete = false; // some sample of the radial has no height
  bool AllSea = false;     // every sample with a height is sea
};

struct CHorizon
{
  double HomeLatitude = 0.0;
  double HomeLongitude = 0.0;
  double HomeGroundM = 0.0;
  bool HomeHasHeight = false;
  double AntennaTopM = 0.0; // HomeGroundM + Home's antenna
  double StepM = 0.0;       // the finest sample step used along any radial
  CHorizonOptions Options;
  std::vector<CHorizonRadial> Radials; // from azimuth 0 in steps of StepDeg
};

// Refused: the step must lie within MinHorizonStepDeg..MaxHorizonStepDeg
// and the range above 0 up to MaxHorizonRangeKm. Empty when the options do.
std::string CheckHorizonOptions(double stepDeg, double rangeKm);

// Reads "--horizon-step"/"--horizon-range" style texts: a positive finite
// number. False when it does not read.
bool ReadHorizonNumber(const std::string& text, double& value);

// Radials done so far out of all; returning false stops the work.
using CHorizonProgress = std::function<bool(int done, int total)>;

// The elevation angle, degrees, of a point at height targetM, distanceKm
// along the ground from an antenna top at heightM, on a sphere of radius
// earthFactor * EarthRadius.
double HorizonElevation(double heightM, double targetM, double distanceKm, double earthFactor);

// Computes the horizon around home (valid). False with error set for a bad
// option (error.Why empty and false also when progress stopped the work).
bool ComputeHorizon(const CLocator& home, const CHorizonOptions& options, CTerrainSources& terrain,
                    CHorizon& horizon, CProfileOptionError& error,
                    const CHorizonProgress& progress = {});
