/*
 * Builds the terrain profile between Home and another point and judges the line of sight.
 * ComputeProfile checks the options and takes a step: the typed one, or DefaultProfileStep's
 * finest fine-tile spacing along the path, grown to fit MaxProfileSamples. It places samples along
 * the CPath great circle and reads their heights from CTerrainSources in prefetched batches. Each
 * sample's ground plus earth bulge is then compared with the straight line between the antenna
 * tops and with the first Fresnel zone. ReadProfileOption and CheckProfileOptions share
 * CheckOption, so typed and stored options meet the same limits and words.
 */
#include "paths/Profile.h"

#include "locator/Units.h"
#include "paths/Path.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace
{
constexpr double MetresPerKm = 1000.0;
constexpr double EarthRadiusM = EarthRadius * MetresPerKm;
// Used with the frequency for the wavelength: 144 MHz gives about 2.08 m.
constexpr double SpeedOfLightMps = 299792458.0;
constexpr double HzPerMHz = 1.0e6;
constexpr double DegToRad = std::numbers::pi / 180.0;
// Distance between the points at which the path is checked for fine tiles:
// well under a tile's size, so a tile the path crosses is not missed
// unless the path only clips its corner.
constexpr double TileScanKm = 1.0;
// Slack when counting steps, so a length that is a whole number of steps
// does not gain an extra sample from rounding.
constexpr double StepSlack = 1e-9;
// Samples whose tile rows are read from their files in one batch.
constexpr int ProfileReadBlock = 64;

const char* const NotPositiveWhy = "must be a positive number";

// Refuses NaN, infinities, 0 and negatives alike.
bool PositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

// Shortest fixed-point text that reads back, no locale.
std::string Shortest(double value)
{
  char buffer[32];
  // Fixed format keeps a limit such as 1000000 from reading "1e+06".
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// The option's value (antenna heights in metres) against its range; the
// words give antenna heights in the unit they were typed in.
CProfileOptionError CheckOption(EProfileField field, double value, EHeightUnit heights)
{
  // Every field, Step included, must first be positive and finite; only then is its own range
  // checked.
  if (!PositiveFinite(value))
    return {field, NotPositiveWhy};
  switch (field)
  {
  case EProfileField::HomeAntenna:
  case EProfileField::OtherAntenna:
    if (value > MaxAntennaM)
    {
      // Rounding the feet down keeps the number named inside the limit once it is converted back
      // to metres, where rounding to nearest could name a height just above it.
      const bool feet = heights == EHeightUnit::Feet;
      // Whole feet, rounded down, so that the limit named is allowed.
      return {field,
              "must be above 0 and at most " +
                  Shortest(feet ? std::floor(MaxAntennaM * FeetPerMetre) : MaxAntennaM) +
                  (feet ? " feet" : " metres"),
              true};
    }
    break;
  case EProfileField::Frequency:
    if (value < MinFrequencyMHz || value > MaxFrequencyMHz)
      return {field,
              "must be from " + Shortest(MinFrequencyMHz) + " to " + Shortest(MaxFrequencyMHz) +
                  " MHz",
              true};
    break;
  case EProfileField::EarthFactor:
    if (value < MinEarthFactor || value > MaxEarthFactor)
      return {field, "must be from " + Shortest(MinEarthFactor) + " to " + Shortest(MaxEarthFactor),
              true};
    break;
  // The step gets no upper limit here; ComputeProfile judges it against the path length.
  case EProfileField::Step:
  case EProfileField::None: break;
  }
  return {};
}

// Whole-degree cell key. Longitudes lie within -180..180, so rows 1000 apart never overlap:
// latitude 51, longitude -1 gives 50999.
int CellKey(int latitude, int longitude) { return latitude * 1000 + longitude; }

// Counts intervals, at least 1 and at most MaxProfileSamples, or 0 for an empty path. The slack
// makes 1000 m at a 100 m step give 10 even if the division rounds just above 10.
int StepCount(double lengthM, double stepM)
{
  if (lengthM <= 0.0)
    return 0;
  const double steps = std::ceil(lengthM / stepM - StepSlack);
  return steps > MaxProfileSamples ? MaxProfileSamples : static_cast<int>(std::max(steps, 1.0));
}
} // namespace

const char* VerdictText(EProfileVerdict verdict)
{
  switch (verdict)
  {
  case EProfileVerdict::Clear:
    return "clear";
  case EProfileVerdict::FresnelObstructed:
    return "Fresnel obstructed";
  case EProfileVerdict::Blocked:
    return "blocked";
  }
  return "";
}

// Spaces and tabs around the text are trimmed, and one slash makes a fraction. " 4/3 " reads as
// 1.333..., "10" as 10, while "0", "/3", "1/2/3" and "-5" are refused.
bool ReadPositiveNumber(std::string_view text, double& value)
{
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return false;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  auto readOne = [](std::string_view part, double& number) {
    const char* const end = part.data() + part.size();
    const auto [last, code] = std::from_chars(part.data(), end, number);
    return code == std::errc() && last == end && PositiveFinite(number);
  };
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos)
    return readOne(text, value);
  double numerator = 0.0;
  double denominator = 0.0;
  if (!readOne(text.substr(0, slash), numerator) || !readOne(text.substr(slash + 1), denominator))
    return false;
  value = numerator / denominator;
  // Checked again because two finite parts can overflow, as 1e300/1e-300 does.
  return PositiveFinite(value);
}

// The field's name, then the reason: "the frequency must be a positive number".
std::string CProfileOptionError::Text() const
{
  return std::string(ProfileFieldName(Field)) + " " + Why;
}

const char* ProfileFieldName(EProfileField field)
{
  switch (field)
  {
  case EProfileField::None: return "";
  case EProfileField::HomeAntenna: return "Home's antenna height";
  case EProfileField::OtherAntenna: return "the other antenna height";
  case EProfileField::Frequency: return "the frequency";
  case EProfileField::EarthFactor: return "k";
  case EProfileField::Step: return "the step";
  }
  return "";
}

const char* ProfileFieldUnit(EProfileField field)
{
  switch (field)
  {
  case EProfileField::HomeAntenna:
  case EProfileField::OtherAntenna:
  case EProfileField::Step: return "metres";
  case EProfileField::Frequency: return "MHz";
  case EProfileField::None:
  case EProfileField::EarthFactor: return "";
  }
  return "";
}

// The member is written only after the text reads and passes its range, so options keep the old
// value on any error. None changes nothing and is not an error.
CProfileOptionError ReadProfileOption(EProfileField field, std::string_view text,
                                      CProfileOptions& options, EHeightUnit heights)
{
  double* member = nullptr;
  switch (field)
  {
  case EProfileField::None: return {};
  case EProfileField::HomeAntenna: member = &options.HomeAntennaM; break;
  case EProfileField::OtherAntenna: member = &options.OtherAntennaM; break;
  case EProfileField::Frequency: member = &options.FrequencyMHz; break;
  case EProfileField::EarthFactor: member = &options.EarthFactor; break;
  case EProfileField::Step: member = &options.StepM; break;
  }
  // A typed step of 0 is refused too: the default is asked for by giving none.
  double value = 0.0;
  if (!ReadPositiveNumber(text, value))
    return {field, NotPositiveWhy};
  const bool height = field == EProfileField::HomeAntenna || field == EProfileField::OtherAntenna;
  // Feet become metres before the range check, which sees metres but words its limit in the typed
  // unit.
  if (height && heights == EHeightUnit::Feet)
    value /= FeetPerMetre;
  if (CProfileOptionError error = CheckOption(field, value, heights); error.IsError())
    return error;
  *member = value;
  return {};
}

CProfileOptionError CheckProfileOptions(const CProfileOptions& options)
{
  const struct
  {
    double Value;
    EProfileField Field;
  } checks[] = {
      {options.HomeAntennaM, EProfileField::HomeAntenna},
      {options.OtherAntennaM, EProfileField::OtherAntenna},
      {options.FrequencyMHz, EProfileField::Frequency},
      {options.EarthFactor, EProfileField::EarthFactor},
  };
  // Fields are checked in this order and the first failure is returned; stored heights are already
  // metres.
  for (const auto& check : checks)
    if (CProfileOptionError error = CheckOption(check.Field, check.Value, EHeightUnit::Metres);
        error.IsError())
      return error;
  // A step of 0 stands for the automatic one and is let through.
  if (options.StepM != 0.0 && !PositiveFinite(options.StepM))
    return {EProfileField::Step, NotPositiveWhy};
  return {};
}

// Returns the finest post spacing in metres among fine tiles covering any whole-degree cell the
// path passes, else Gtopo30StepM, and never less than MinDefaultStepM.
double DefaultProfileStep(const CLocator& home, const CLocator& other, CTerrainSources& terrain)
{
  double step = Gtopo30StepM;
  const CPath path(home, other);
  double lengthKm = 0.0;
  double bearing = 0.0;
  path.GetRangeAndBearing(lengthKm, bearing);
  // A 2.5 km path gives points at 0, 1 and 2 km, with the far end as the last point; a zero-length
  // path looks only at the far end.
  const int points = static_cast<int>(std::ceil(lengthKm / TileScanKm));
  // The finest post spacing (north-south, the tile's nominal resolution) of
  // any fine tile whose posts reach into the whole-degree cell of each point;
  // only the tiles about the path are looked at.
  std::unordered_map<int, double> finest;
  for (int i = 0; i <= points; ++i)
  {
    double latitude = other.GetLatitude();
    double longitude = other.GetLongitude();
    if (i < points)
      path.GetPointAlongPath(i * TileScanKm, latitude, longitude);
    const int lat = static_cast<int>(std::floor(latitude));
    const int lon = static_cast<int>(std::floor(longitude));
    // Each cell's tiles are searched once; later points in the same cell reuse its spacing.
    auto [known, added] = finest.emplace(CellKey(lat, lon), Gtopo30StepM);
    if (added)
      for (const CFineTileInfo* tile : terrain.TilesNear(latitude, longitude))
      {
        // Lat0 is the north row and rows run south, so the tile's posts span the cells from south
        // to north and west to east.
        const int south = static_cast<int>(std::floor(tile->Lat0 - (tile->Rows - 1) * tile->DLat));
        const int north = static_cast<int>(std::floor(tile->Lat0));
        const int west = static_cast<int>(std::floor(tile->Lon0));
        const int east = static_cast<int>(std::floor(tile->Lon0 + (tile->Cols - 1) * tile->DLon));
        if (lat >= south && lat <= north && lon >= west && lon <= east)
          known->second = std::min(known->second, tile->DLat * DegToRad * EarthRadiusM);
      }
    step = std::min(step, known->second);
  }
  return std::max(step, MinDefaultStepM);
}

bool ComputeProfile(const CLocator& home, const CLocator& other, const CProfileOptions& options,
                    CTerrainSources& terrain, CProfile& profile, CProfileOptionError& error)
{
  error = CheckProfileOptions(options);
  if (error.IsError())
    return false;

  const CPath path(home, other);
  double lengthKm = 0.0;
  double bearing = 0.0;
  path.GetRangeAndBearing(lengthKm, bearing);
  const double lengthM = lengthKm * MetresPerKm;

  double stepM = options.StepM;
  if (stepM == 0.0)
  {
    stepM = DefaultProfileStep(home, other, terrain);
    // An automatic step grows with the path rather than refusing it.
    if (lengthM / stepM > MaxProfileSamples - 1)
      stepM = lengthM / (MaxProfileSamples - 1);
  }
  else if (lengthM / stepM - StepSlack > MaxProfileSamples - 1)
  {
    // A typed step is refused rather than changed when the path would need more than
    // MaxProfileSamples samples.
    error = {EProfileField::Step, "is too fine: the path of " +
                                      std::to_string(static_cast<long long>(lengthKm)) +
                                      " km needs more than " + std::to_string(MaxProfileSamples) +
                                      " samples at this step: raise the step"};
    return false;
  }

  // A step as long as the path would check nothing between the ends.
  profile.StepShortened = false;
  // A 500 m path at a typed 1000 m step counts 1 interval. The step then becomes 250 m, with
  // samples at 0, 250 and 500 m, and StepShortened reports it; an automatic step leaves it false.
  if (lengthM > 0.0 && StepCount(lengthM, stepM) < 2)
  {
    profile.StepShortened = options.StepM != 0.0;
    stepM = lengthM / 2.0;
  }

  // A zero-length path gives 0 steps and a single sample that is both ends.
  const int steps = StepCount(lengthM, stepM);
  profile.Samples.resize(static_cast<std::size_t>(steps) + 1);
  profile.Sources.clear();
  profile.LengthKm = lengthKm;
  profile.StepM = stepM;
  profile.Options = options;
  profile.Options.StepM = stepM;
  profile.Incomplete = false;

  for (int i = 0; i <= steps; ++i)
  {
    CProfileSample& sample = profile.Samples[static_cast<std::size_t>(i)];
    // The last distance is the exact length, which steps times stepM may miss.
    sample.DistanceKm = (i == steps) ? lengthKm : i * stepM / MetresPerKm;
    if (i == 0)
    {
      sample.Latitude = home.GetLatitude();
      sample.Longitude = home.GetLongitude();
    }
    else if (i == steps)
    {
      sample.Latitude = other.GetLatitude();
      sample.Longitude = other.GetLongitude();
    }
    else
      path.GetPointAlongPath(sample.DistanceKm, sample.Latitude, sample.Longitude);
  }

  // Heights first: the line of sight runs between the antenna tops. The
  // tile rows of a block of samples are read from their files in one batch.
  std::string lastSource;
  int lastIndex = -1;
  for (int i = 0; i <= steps; ++i)
  {
    CProfileSample& sample = profile.Samples[static_cast<std::size_t>(i)];
    // Every ProfileReadBlock samples, the next block's positions are queued and read in one batch
    // before their heights are asked for.
    if (i % ProfileReadBlock == 0)
    {
      const int end = std::min(steps + 1, i + ProfileReadBlock);
      for (int j = i; j < end; ++j)
        terrain.Prefetch(profile.Samples[static_cast<std::size_t>(j)].Latitude,
                         profile.Samples[static_cast<std::size_t>(j)].Longitude);
      terrain.ReadAhead();
    }
    const CTerrainHeight height = terrain.GetHeight(sample.Latitude, sample.Longitude);
    sample.HasHeight = height.Kind != EHeightKind::None;
    sample.Sea = height.Kind == EHeightKind::Sea;
    sample.TerrainM = height.Kind == EHeightKind::Land ? height.Metres : 0;
    sample.GroundM = height.Kind == EHeightKind::Land ? height.Interpolated : 0.0;
    if (!sample.HasHeight)
    {
      profile.Incomplete = true;
      sample.Source = -1;
      continue;
    }
    // Runs of one source skip the search. Sources lists each source once in first-seen order, and
    // Source indexes into it, or is -1 for no height.
    if (lastIndex < 0 || height.Source != lastSource)
    {
      const auto found = std::find(profile.Sources.begin(), profile.Sources.end(), height.Source);
      lastIndex = static_cast<int>(found - profile.Sources.begin());
      if (found == profile.Sources.end())
        profile.Sources.push_back(height.Source);
      lastSource = height.Source;
    }
    sample.Source = lastIndex;
  }

  // The antenna tops stand on the interpolated ground at each end; sea and missing heights count
  // as 0 m.
  const double homeTop = profile.Samples.front().GroundM + options.HomeAntennaM;
  const double otherTop = profile.Samples.back().GroundM + options.OtherAntennaM;
  const double wavelengthM = SpeedOfLightMps / (options.FrequencyMHz * HzPerMHz);
  const double bulgeDivisor = 2.0 * options.EarthFactor * EarthRadiusM;

  bool blocked = false;
  bool obstructed = false;
  int worst = 0;
  int worstBare = 0;
  bool anyFresnel = false;
  for (int i = 0; i <= steps; ++i)
  {
    CProfileSample& sample = profile.Samples[static_cast<std::size_t>(i)];
    const double d1 = sample.DistanceKm * MetresPerKm;
    const double d2 = std::max(lengthM - d1, 0.0);
    // Earth bulge d1 d2 / 2kR. At the middle of a 50 km path with k = 4/3 it is 25000 squared over
    // about 17008 km, about 36.7 m.
    sample.BulgeM = d1 * d2 / bulgeDivisor;
    sample.SightM = lengthM > 0.0 ? homeTop + (otherTop - homeTop) * (d1 / lengthM) : homeTop;
    // First Fresnel zone radius. At 144 MHz, the middle of 50 km gives sqrt(2.08 x 12500), about
    // 161 m; the radius is 0 at both ends.
    sample.FresnelM = lengthM > 0.0 ? std::sqrt(wavelengthM * d1 * d2 / lengthM) : 0.0;
    sample.ClearanceM = sample.SightM - (sample.GroundM + sample.BulgeM);
    if (sample.ClearanceM < 0.0)
      blocked = true;
    // Tracks the lowest bare clearance, the fallback for Worst when no sample has a Fresnel
    // radius.
    if (sample.ClearanceM < profile.Samples[static_cast<std::size_t>(worstBare)].ClearanceM)
      worstBare = i;
    if (sample.FresnelM > 0.0)
    {
      // Clearance as a share of the Fresnel radius; below ClearFresnelShare the path counts as
      // obstructed.
      sample.ClearanceShare = sample.ClearanceM / sample.FresnelM;
      if (sample.ClearanceShare < ClearFresnelShare)
        obstructed = true;
      if (!anyFresnel ||
          sample.ClearanceShare < profile.Samples[static_cast<std::size_t>(worst)].ClearanceShare)
        worst = i;
      anyFresnel = true;
    }
    else
      sample.ClearanceShare = std::numeric_limits<double>::quiet_NaN();
  }
  // The lowest Fresnel share wins. A zero-length path has only the one end sample, so Worst falls
  // back to the bare clearance and is 0.
  profile.Worst = anyFresnel ? worst : worstBare;
  // A negative clearance anywhere outranks a Fresnel shortfall.
  profile.Verdict = blocked      ? EProfileVerdict::Blocked
                    : obstructed ? EProfileVerdict::FresnelObstructed
                                 : EProfileVerdict::Clear;
  error = {};
  return true;
}
