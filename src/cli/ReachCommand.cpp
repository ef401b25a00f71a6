/*
 * Registers, checks and runs the two tables computed from Home. AddReachOptions binds the flags
 * and option texts into CReachCommand. CheckReachCommand refuses option combinations that do not
 * go together and reads StepDeg and RangeKm, so it must run before RunReachCommand.
 * RunReachCommand sets Home through a CConversion and hands off to RunSites or RunHorizon. Both
 * runners compute inside OverTerrain, build the whole output in one string through COutBuffer and
 * write it with Finish, so nothing reaches standard output unless the computation succeeded; their
 * summary warnings go to err after that.
 */
#include "cli/ReachCommand.h"

#include "cli/CommandLine.h"
#include "cli/LineInput.h"
#include "cli/Output.h"
#include "convert/Conversion.h"
#include "paths/Horizon.h"
#include "paths/SiteReach.h"
#include "sites/Point.h"
#include "cli/SiteCommand.h"
#include "sites/SiteReader.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>

namespace
{
// Exit statuses: 0 computed, 1 a Home, site or terrain failure, 2 usage, which includes a profile
// option refused during the computation and a site list that cannot be opened.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Decimals of the CSV horizon columns; the JSON lines use AppendDouble instead, and the azimuth
// column in both forms uses Azimuth.
constexpr int KmDecimals = 3;
constexpr int DegreeDecimals = 6;
constexpr int ElevationDecimals = 3;
// Azimuths are multiples of a step of at least 0.1 degree: six decimals
// drop only the rounding noise of the multiplication.
constexpr double AzimuthRounding = 1e6;

// Prints exactly decimals digits after the point, rounding, so Fixed(12.3456, 3) gives "12.346".
// When to_chars fails the field is left empty rather than cut short.
std::string Fixed(double value, int decimals)
{
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// Prints the shortest text that reads back as the rounded value. For example, 0.1 * 3 is
// 0.30000000000000004, which rounds to 0.3 and prints as "0.3".
std::string Azimuth(double degrees)
{
  char buffer[64];
  const double rounded = std::round(degrees * AzimuthRounding) / AzimuthRounding;
  const auto [end, code] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// Writes "name": into a JSON object, with a comma first unless first is set. Callers set first
// only for the key right after '{'.
void Key(COutBuffer& out, const char* name, bool first = false)
{
  if (!first)
    out.Append(',');
  out.Append('"');
  out.Append(name);
  out.Append("\":");
}

// Writes null when the caller marks the row invalid or the value is NaN or infinite, since JSON
// has no literal for those.
void NumberField(COutBuffer& out, const char* name, double value, bool valid = true)
{
  Key(out, name);
  if (valid && std::isfinite(value))
    out.AppendDouble(value);
  else
    out.Append("null");
}

// Writes the whole text at once and flushes, so a full disk or closed pipe shows in the stream
// state here. Returns false after saying so on err.
bool Finish(std::string& text, std::ostream& out, std::ostream& err)
{
  out << text << std::flush;
  if (!out)
  {
    err << ProgramName << ": error writing standard output\n";
    return false;
  }
  return true;
}

// Runs compute over the folder's terrain, saying on err what it passed
// over; ExitDone when it computed, else the exit status and why said.
template <typename Compute>
int OverTerrain(const CCommandLine& commandLine, std::ostream& err, Compute compute)
{
  // Filled by compute when it refuses a profile option; read only when compute returns false.
  CProfileOptionError refused;
  try
  {
    // Built inside the try, so a CTerrainHeaderError thrown while the folder is opened or during
    // compute ends in the catch as status 1.
    CTerrainSources terrain(commandLine.Options.TerrainDirectory, ETerrainReading::Cached, nullptr,
                            nullptr, EFolderStamp::NotTaken);
    const bool computed = compute(terrain, refused);
    // Passed-over tiles are reported even when compute refused, so they appear on err before the
    // refusal.
    for (const CSkippedTile& tile : terrain.SkippedSoFar())
      ReportSkippedTile(err, tile);
    if (!computed)
    {
      err << ProgramName << ": " << ProfileOptionName(refused.Field) << " " << refused.Why
          << '\n';
      // A refused option counts as a usage failure (2), not a terrain failure.
      return ExitUsage;
    }
  }
  catch (const CTerrainHeaderError& headerError)
  {
    err << ProgramName << ": " << headerError.what() << '\n';
    return ExitFailed;
  }
  return ExitDone;
}

// Turns each site of --sites into a name and a location and computes its reach from Home. Prints
// the rows as one CSV block or as one JSON object per line. Exits 1 when any site had no readable
// location, the list gave no sites, or the read reported anything, even though the rows were
// printed.
int RunSites(const CCommandLine& commandLine, CConversion& conversion, std::ostream& out,
             std::ostream& err)
{
  const std::string& file = commandLine.SiteFile;
  // Any format the list reader takes, read as --sites reads it.
  const CSiteFileRead read = ReadCommandLineSites(commandLine);
  // Only a list that cannot be opened stops here, with 2. A list that opens but yields nothing
  // goes on with an empty sites vector and ends in 1.
  if (!read.Opened)
  {
    err << ProgramName << ": cannot open site list " << file << ": " << read.Error << '\n';
    return ExitUsage;
  }
  std::vector<CReachSite> sites;
  // One record serves every site; ConvertSite refills it each time before its name and location
  // are taken into sites.
  CRecord record;
  for (const CPoint& site : read.Sites)
  {
    // Through the conversion, as --profile reads its TO.
    conversion.ConvertSite(site, record);
    sites.push_back({record.Name, record.Location()});
  }
  // Said before the computation, so read problems come ahead of tile and refusal messages on err.
  // The result only raises the final status.
  const bool unusable = ReportSiteRead(read, file, err);

  std::vector<CSiteReach> rows;
  // Home is the one RunReachCommand read from --home; the profile options are the ones
  // CheckProfileCommand filled.
  const int status = OverTerrain(commandLine, err, [&](CTerrainSources& terrain, CProfileOptionError& refused) {
    return ComputeSiteReaches(conversion.GetHome(), sites, commandLine.Profile.Options, terrain, rows,
                              refused);
  });
  if (status != ExitDone)
    return status;

  std::string text;
  {
    COutBuffer buffer(text);
    // ReachCsv gives the CSV whole. Each JSON object keeps the CSV's column order and adds
    // incomplete.
    if (!commandLine.Json)
      buffer.Append(ReachCsv(rows));
    else
      for (const CSiteReach& row : rows)
      {
        buffer.Append('{');
        Key(buffer, "name", true);
        AppendJsonString(buffer, row.Name);
        // For an invalid row every numeric field is null, while name, verdict and incomplete are
        // still written.
        NumberField(buffer, "range_km", row.RangeKm, row.Valid);
        NumberField(buffer, "bearing_deg", row.BearingDeg, row.Valid);
        Key(buffer, "verdict");
        AppendJsonString(buffer, ReachVerdictText(row));
        NumberField(buffer, "worst_clearance_m", row.WorstClearanceM, row.Valid);
        NumberField(buffer, "worst_distance_km", row.WorstDistanceKm, row.Valid);
        Key(buffer, "incomplete");
        buffer.Append(row.Incomplete ? "true" : "false");
        buffer.Append("}\n");
      }
    // Flushed inside the scope so that text is complete before Finish writes it.
    buffer.Flush();
  }
  if (!Finish(text, out, err))
    return ExitFailed;
  // Counted only after the table is written, so the warnings follow a successful write.
  int invalid = 0;
  int incomplete = 0;
  for (const CSiteReach& row : rows)
  {
    invalid += row.Valid ? 0 : 1;
    incomplete += row.Incomplete ? 1 : 0;
  }
  if (invalid > 0)
    err << ProgramName << ": " << invalid << " site(s) with no readable location\n";
  if (incomplete > 0)
    err << ProgramName << ": incomplete: " << incomplete
        << " path(s) with samples of no terrain height (counted as 0 m)\n";
  // An empty site list fails even though no row is invalid, because no path was computed.
  return invalid > 0 || sites.empty() || unusable ? ExitFailed : ExitDone;
}

// Computes one radial per azimuth from Home's antenna, using the step and range read by
// CheckReachCommand and the profile options, and prints CSV with a header or JSON lines. A Home
// with no height, sea-only radials and incomplete radials are only warned about.
int RunHorizon(const CCommandLine& commandLine, const CConversion& conversion, std::ostream& out,
               std::ostream& err)
{
  CHorizonOptions options;
  options.StepDeg = commandLine.Profile.Reach.StepDeg;
  options.RangeKm = commandLine.Profile.Reach.RangeKm;
  options.Profile = commandLine.Profile.Options;
  CHorizon horizon;
  const int status = OverTerrain(commandLine, err, [&](CTerrainSources& terrain, CProfileOptionError& refused) {
    return ComputeHorizon(conversion.GetHome(), options, terrain, horizon, refused);
  });
  if (status != ExitDone)
    return status;

  std::string text;
  {
    COutBuffer buffer(text);
    // Only CSV has a header line. JSON lines carry two keys the CSV lacks: all_sea and incomplete.
    if (!commandLine.Json)
      buffer.Append("azimuth_deg,elevation_deg,distance_km,latitude,longitude,ground\n");
    for (const CHorizonRadial& radial : horizon.Radials)
    {
      if (commandLine.Json)
      {
        buffer.Append('{');
        Key(buffer, "azimuth_deg", true);
        // The azimuth goes unquoted through Azimuth; the other numbers go through NumberField, so
        // a non-finite value becomes null. CSV uses Fixed instead.
        buffer.Append(Azimuth(radial.AzimuthDeg));
        NumberField(buffer, "elevation_deg", radial.ElevationDeg);
        NumberField(buffer, "distance_km", radial.DistanceKm);
        NumberField(buffer, "latitude", radial.Latitude);
        NumberField(buffer, "longitude", radial.Longitude);
        Key(buffer, "ground");
        AppendJsonString(buffer, HorizonGroundText(radial.Ground));
        Key(buffer, "all_sea");
        buffer.Append(radial.AllSea ? "true" : "false");
        Key(buffer, "incomplete");
        buffer.Append(radial.Incomplete ? "true" : "false");
        buffer.Append("}\n");
        // Skips the CSV line for this radial.
        continue;
      }
      buffer.Append(Azimuth(radial.AzimuthDeg));
      buffer.Append(',');
      buffer.Append(Fixed(radial.ElevationDeg, ElevationDecimals));
      buffer.Append(',');
      buffer.Append(Fixed(radial.DistanceKm, KmDecimals));
      buffer.Append(',');
      buffer.Append(Fixed(radial.Latitude, DegreeDecimals));
      buffer.Append(',');
      buffer.Append(Fixed(radial.Longitude, DegreeDecimals));
      buffer.Append(',');
      buffer.Append(HorizonGroundText(radial.Ground));
      buffer.Append('\n');
    }
    buffer.Flush();
  }
  if (!Finish(text, out, err))
    return ExitFailed;
  int incomplete = 0;
  int sea = 0;
  for (const CHorizonRadial& radial : horizon.Radials)
  {
    incomplete += radial.Incomplete ? 1 : 0;
    sea += radial.AllSea ? 1 : 0;
  }
  // Said once for the run, not once per radial.
  if (!horizon.HomeHasHeight)
    err << ProgramName << ": no terrain height at Home (counted as 0 m)\n";
  if (sea > 0)
    err << ProgramName << ": " << sea << " radial(s) over sea only\n";
  if (incomplete > 0)
    err << ProgramName << ": incomplete: " << incomplete
        << " radial(s) with samples of no terrain height (counted as 0 m)\n";
  // Always 0 once the output is written: unlike RunSites, these warnings never change the status.
  return ExitDone;
}
} // namespace

// The horizon texts stay empty unless given, because default_str only sets the default shown in
// help. CheckReachCommand relies on that to tell a given option from one left out.
void AddReachOptions(CLI::App& app, CReachCommand& reach)
{
  app.add_flag("--profile-sites", reach.Sites,
               "With --home and --sites: one line per site, CSV (or --json): name,\n"
               "range_km, bearing_deg, and the --profile verdict with its worst\n"
               "clearance (worst_clearance_m at worst_distance_km); takes --profile's options");
  app.add_flag("--horizon", reach.Horizon,
               "With --home: the terrain horizon seen from Home's antenna, one line per\n"
               "azimuth, CSV (or --json): azimuth_deg, elevation_deg, distance_km,\n"
               "latitude, longitude of the point that sets it, and its ground\n"
               "(land, sea or none); takes --antennas (Home's), --k and --step");
  app.add_option("--horizon-step", reach.StepText, "With --horizon: degrees between azimuths, 0.1 to 90")
      ->default_str("1");
  app.add_option("--horizon-range", reach.RangeText,
                 "With --horizon: how far to look, km, above 0 and at most 1000")
      ->default_str("100");
}

// First refuses horizon texts given without --horizon, then returns empty when neither table was
// asked. It then checks the combinations in a fixed order, so the first conflict found is the one
// named. Finally it reads StepDeg and RangeKm.
std::string CheckReachCommand(CCommandLine& commandLine)
{
  CReachCommand& reach = commandLine.Profile.Reach;
  if (!reach.Horizon && (!reach.StepText.empty() || !reach.RangeText.empty()))
    return "--horizon-step and --horizon-range go with --horizon";
  if (!reach.Asked())
    return "";
  // Names --profile-sites whenever both flags are set, but that pair is refused on the next check.
  const char* const name = reach.Sites ? "--profile-sites" : "--horizon";
  if (reach.Sites && reach.Horizon)
    return "--profile-sites and --horizon do not go together";
  if (!commandLine.Profile.To.empty())
    return std::string("--profile and ") + name + " do not go together";
  if (!commandLine.Rotator.Address.empty())
    return std::string(name) + " and --rotator do not go together";
  if (commandLine.HomeText.empty())
    return std::string(name) + " needs --home: the paths start at Home";
  if (!commandLine.Locations.empty())
    return std::string(name) + " takes no LOCATION arguments";
  if (reach.Sites && commandLine.SiteFile.empty())
    return "--profile-sites needs --sites FILE";
  if (reach.Horizon && !commandLine.SiteFile.empty())
    return "--horizon takes no --sites";

  // Defaults come first, so an option left out keeps its default. For example, --horizon-range 50
  // alone leaves StepDeg at DefaultHorizonStepDeg and sets RangeKm to 50.
  reach.StepDeg = DefaultHorizonStepDeg;
  reach.RangeKm = DefaultHorizonRangeKm;
  if (!reach.StepText.empty() && !ReadHorizonNumber(reach.StepText, reach.StepDeg))
    return "--horizon-step must be a positive number of degrees, not \"" + reach.StepText + "\"";
  if (!reach.RangeText.empty() && !ReadHorizonNumber(reach.RangeText, reach.RangeKm))
    return "--horizon-range must be a positive number of km, not \"" + reach.RangeText + "\"";
  // Each number is checked paired with the other's default, so the message can name the one option
  // at fault.
  const std::string stepWhy = CheckHorizonOptions(reach.StepDeg, DefaultHorizonRangeKm);
  if (!stepWhy.empty())
    return "--horizon-step " + stepWhy + ", not \"" + reach.StepText + "\"";
  const std::string rangeWhy = CheckHorizonOptions(DefaultHorizonStepDeg, reach.RangeKm);
  if (!rangeWhy.empty())
    return "--horizon-range " + rangeWhy + ", not \"" + reach.RangeText + "\"";
  return "";
}

// Expects CheckReachCommand to have passed. Home is read by a CConversion with no fields and the
// grid, the same way conversions read it; a Home that does not read is status 1, not usage.
int RunReachCommand(const CCommandLine& commandLine, std::ostream& out, std::ostream& err,
                    const COstn15* grid)
{
  CConversion conversion(commandLine.Options, {}, grid);
  std::string error;
  if (!conversion.SetHome(TrimLine(commandLine.HomeText), error))
  {
    err << ProgramName << ": --home: " << error << '\n';
    return ExitFailed;
  }
  // Asked() held at the check, so without Sites this is the horizon.
  return commandLine.Profile.Reach.Sites ? RunSites(commandLine, conversion, out, err)
                                         : RunHorizon(commandLine, conversion, out, err);
}
