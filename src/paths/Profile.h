// The radio path profile from Home to a location: the short great circle
// (CPath, radius EarthRadius, so its length is the range shown) sampled at a
// step, with the terrain under each sample, the earth bulge d1*d2/(2kR), the
// straight line of sight between the antenna tops, the first Fresnel zone
// radius sqrt(lambda*d1*d2/(d1+d2)) and the clearance of the line of sight
// over terrain plus bulge. Distances are km along the path and metres for
// steps and heights; positions WGS84 degrees; frequencies MHz.
// Failures are values: a bad option (not a number, or outside its physical
// range below) or too many samples gives false with the option refused and
// why (CProfileOptionError); a sample with no terrain
// height makes the result Incomplete (it counts as 0 m, as sea does). A malformed GTOPO30 header throws
// CTerrainHeaderError from CTerrainSources, for the caller's edge to catch.
#pragma once

#include "locator/Locator.h"
#include "paths/Path.h"

#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

class CTerrainSources;

inline constexpr double DefaultAntennaM = 10.0;
inline constexpr double DefaultFrequencyMHz = 144.0;
inline constexpr double DefaultEarthFactor = 4.0 / 3.0;
// The finest step taken by default, metres.
inline constexpr double MinDefaultStepM = 10.0;
// GTOPO30's post spacing, 30 arc-seconds, on the path's sphere: the default
// step where no finer tile lies along the path, metres.
inline constexpr double Gtopo30StepM = 30.0 / 3600.0 * std::numbers::pi / 180.0 * EarthRadius * 1000.0;
// More samples than this are refused: the profile must stay interactive.
inline constexpr int MaxProfileSamples = 100000;
// The tile cache of a single profile, bytes: a path crosses each tile once,
// so little is read twice, and a world-long path stays small in memory.
inline constexpr std::size_t ProfileCacheBytes = std::size_t{64} << 20;
// The share of the first Fresnel zone that must be free for a clear path.
inline constexpr double ClearFresnelShare = 0.6;
// What the options may be: past these the figures mean nothing physical, or
// overflow. Antenna heights are above 0 and at most MaxAntennaM.
inline constexpr double MaxAntennaM = 10000.0;
inline constexpr double MinFrequencyMHz = 1.0;
inline constexpr double MaxFrequencyMHz = 300000.0;
inline constexpr double MinEarthFactor = 0.1;
inline constexpr double MaxEarthFactor = 100.0;

struct CProfileOptions
{
  double HomeAntennaM = DefaultAntennaM;  // above ground at Home
  double OtherAntennaM = DefaultAntennaM; // above ground at the location
  double FrequencyMHz = DefaultFrequencyMHz;
  double EarthFactor = DefaultEarthFactor; // k, the effective earth-radius factor
  // 0: the finest terrain resolution present along the path, at least
  // MinDefaultStepM (raised, if need be, to keep within MaxProfileSamples).
  double StepM = 0.0;
};

struct CProfileSample
{
  double DistanceKm = 0.0; // from Home
  double Latitude = 0.0;
  double Longitude = 0.0;
  bool HasHeight = false;  // false: no source has it (counted as 0 m)
  bool Sea = false;        // GTOPO30's sea (counted as 0 m)
  int TerrainM = 0;        // GroundM in whole metres, for texts
  double GroundM = 0.0;    // as used, interpolated: 0 for sea and for no height
  int Source = -1;         // index into CProfile::Sources, -1 for none
  double BulgeM = 0.0;
  double SightM = 0.0;     // line of sight above sea level (bulge excluded)
  double FresnelM = 0.0;   // first Fresnel zone radius; 0 at the ends
  double ClearanceM = 0.0; // SightM - (GroundM + BulgeM)
  // ClearanceM / FresnelM; NaN where FresnelM is 0.
  double ClearanceShare = std::numeric_limits<double>::quiet_NaN();
};

enum class EProfileVerdict
{
  Clear,             // every sample clears ClearFresnelShare of its Fresnel radius
  FresnelObstructed, // the line of sight clears the terrain, not that share
  Blocked,           // terrain (with bulge) above the line of sight somewhere
};

const char* VerdictText(EProfileVerdict verdict); // "clear", "Fresnel obstructed", "blocked"

struct CProfile
{
  std::vector<CProfileSample> Samples; // Home first, the location last
  std::vector<std::string> Sources;    // the height sources named by samples
  double LengthKm = 0.0;
  double StepM = 0.0; // the step used
  // The step given was not shorter than the path: halved to the path, so
  // that its middle is checked too (a default step is cut alike, unsaid).
  bool StepShortened = false;
  CProfileOptions Options;
  EProfileVerdict Verdict = EProfileVerdict::Clear;
  // The sample with the lowest ClearanceShare; where no sample has a Fresnel
  // radius (zero length), the one with the lowest ClearanceM.
  int Worst = 0;
  bool Incomplete = false; // some sample has no terrain height
};

// The options a user gives, in the order they are checked.
enum class EProfileField
{
  None,
  HomeAntenna,
  OtherAntenna,
  Frequency,
  EarthFactor,
  Step,
};

// A refused option: which one, and why in words that follow its name
// ("must be a positive number"). Field None means nothing was refused.
struct CProfileOptionError
{
  EProfileField Field = EProfileField::None;
  std::string Why;
  // A number outside its range: Why names the range with its unit.
  bool OutOfRange = false;

  bool IsError() const { return Field != EProfileField::None; }
  // The option's name and why: "the frequency must be a positive number".
  std::string Text() const;
};

// The option's name in words, as a sentence would use it after its start:
// "Home's antenna height", "the other antenna height", "the frequency", "k",
// "the step"; empty for None.
const char* ProfileFieldName(EProfileField field);
// The unit its value is given in: "metres", "MHz", or empty (k, None).
const char* ProfileFieldUnit(EProfileField field);

// Reads an option's text: the whole of it as one positive finite number, or
// a fraction of two ("4/3" for k). False for anything else (blanks around it
// are allowed).
bool ReadPositiveNumber(std::string_view text, double& value);

// The unit antenna heights are typed in; they are kept in metres.
enum class EHeightUnit
{
  Metres,
  Feet,
};

// Reads one option as typed into its member of options (which is left as it
// was when the text does not read or is out of range): the one place option
// texts are judged.
CProfileOptionError ReadProfileOption(EProfileField field, std::string_view text,
                                      CProfileOptions& options,
                                      EHeightUnit heights = EHeightUnit::Metres);

// No error when every option is a positive finite number within its range
// (StepM may also be 0, the default); else the first one that is not.
CProfileOptionError CheckProfileOptions(const CProfileOptions& options);

// Computes the profile from home to other (both valid). False, with the
// option refused in error, for a bad option or a step that would need more
// than MaxProfileSamples.
bool ComputeProfile(const CLocator& home, const CLocator& other, const CProfileOptions& options,
                    CTerrainSources& terrain, CProfile& profile, CProfileOptionError& error);

// The default step for this path with these tiles, metres (before the limit
// on samples is applied).
double DefaultProfileStep(const CLocator& home, const CLocator& other, CTerrainSources& terrain);
