/*
 * Runs the `--profile` command. AddProfileOptions registers the options as raw text on
 * CProfileCommand. CheckProfileCommand must run before RunProfileCommand: it checks how the
 * options combine and parses them into `profile.Options`, which RunProfileCommand then reads.
 * RunProfileCommand resolves Home and TO through a CConversion, computes the profile over cached
 * terrain tiles, and builds the whole CSV or JSON text in memory before writing it. Notes on
 * skipped tiles, a shortened step, the verdict and missing heights go to err.
 */
#include "cli/ProfileCommand.h"

#include "cli/CommandLine.h"
#include "cli/LineInput.h"
#include "cli/Output.h"
#include "convert/Conversion.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <ostream>

namespace
{
// 0 means the profile was written; 1 means Home, TO, terrain headers or the output stream failed;
// 2 means ComputeProfile refused an option after the command-line checks passed.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The option as the command line names it, for a refused one.
const char* OptionName(EProfileField field)
{
  // Each refusable field names its option or its part of `--antennas`; None, or any value not
  // listed, falls through to "--profile".
  switch (field)
  {
  case EProfileField::HomeAntenna: return "--antennas: Home's height";
  case EProfileField::OtherAntenna: return "--antennas: TO's height";
  case EProfileField::Frequency: return "--frequency";
  case EProfileField::EarthFactor: return "--k";
  case EProfileField::Step: return "--step";
  case EProfileField::None: break;
  }
  return "--profile";
}

// "--frequency must be a positive number of MHz", and the text when there is one.
std::string Refusal(const CProfileOptionError& error, const std::string& text)
{
  // If the field has a unit and the error is not a range error, the unit follows the reason, e.g.
  // "--frequency must be a positive number of MHz, not \"abc\"". A range message already carries
  // its unit, so nothing is added.
  const std::string unit = ProfileFieldUnit(error.Field);
  std::string message = std::string(OptionName(error.Field)) + " " + error.Why;
  // A range already names its unit.
  if (!unit.empty() && !error.OutOfRange)
    message += " of " + unit;
  return message + ", not \"" + text + "\"";
}

const char* GroundWord(const CProfileSample& sample)
{
  // A sample without a height reads "none" even if Sea is set: the height test comes first.
  return !sample.HasHeight ? "none" : sample.Sea ? "sea" : "land";
}

// Fixed decimals, no locale: metres to the centimetre, km to the metre.
// The options' ranges keep every figure far below the buffer's size.
std::string Fixed(double value, int decimals)
{
  char buffer[64];
  // If to_chars fails, the result is an empty string, so a CSV column or an err figure is left
  // blank rather than garbled.
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

void AppendFixed(COutBuffer& out, double value, int decimals)
{
  out.Append(Fixed(value, decimals));
}

constexpr int KmDecimals = 3;
constexpr int DegreeDecimals = 6;
constexpr int MetreDecimals = 2;
constexpr int ShareDecimals = 3;

// The eleven names must stay in the order WriteCsv writes its columns.
const char CsvHeader[] = "distance_km,latitude,longitude,terrain_m,ground,source,bulge_m,"
                         "sight_m,fresnel_m,clearance_m,clearance_fresnel\n";

void WriteCsv(COutBuffer& out, const CProfile& profile)
{
  out.Append(CsvHeader);
  for (const CProfileSample& s : profile.Samples)
  {
    AppendFixed(out, s.DistanceKm, KmDecimals);
    out.Append(',');
    AppendFixed(out, s.Latitude, DegreeDecimals);
    out.Append(',');
    AppendFixed(out, s.Longitude, DegreeDecimals);
    out.Append(',');
    // With no height the terrain column is empty, while the ground column says "none".
    if (s.HasHeight)
      out.AppendInt(s.TerrainM);
    out.Append(',');
    out.Append(GroundWord(s));
    out.Append(',');
    // Source indexes `profile.Sources`; a negative index means no tile, and the column is left
    // empty.
    if (s.Source >= 0)
    {
      // Tile names carry no comma or quote worth keeping in a CSV column.
      for (char c : profile.Sources[static_cast<std::size_t>(s.Source)])
        out.Append(c == ',' || c == '"' ? ' ' : c);
    }
    // Each of the four metre values gets its own leading comma, so this loop also writes their
    // separators.
    for (double v : {s.BulgeM, s.SightM, s.FresnelM, s.ClearanceM})
    {
      out.Append(',');
      AppendFixed(out, v, MetreDecimals);
    }
    out.Append(',');
    // A NaN share leaves the last column empty.
    if (!std::isnan(s.ClearanceShare))
      AppendFixed(out, s.ClearanceShare, ShareDecimals);
    out.Append('\n');
  }
}

// The name is written unescaped, so callers pass only fixed literal names; `first` suppresses the
// comma for an object's first key.
void Key(COutBuffer& out, const char* name, bool first = false)
{
  if (!first)
    out.Append(',');
  out.Append('"');
  out.Append(name);
  out.Append("\":");
}

// A number, or null where it is not finite (JSON has no NaN).
void AppendJsonNumber(COutBuffer& out, double value)
{
  // NaN and both infinities become null.
  if (std::isfinite(value))
    out.AppendDouble(value);
  else
    out.Append("null");
}

void NumberField(COutBuffer& out, const char* name, double value, bool first = false)
{
  Key(out, name, first);
  AppendJsonNumber(out, value);
}

void PositionField(COutBuffer& out, const char* name, const CProfileSample& at, bool first = false)
{
  Key(out, name, first);
  out.Append('{');
  NumberField(out, "latitude", at.Latitude, true);
  NumberField(out, "longitude", at.Longitude);
  out.Append('}');
}

void WriteJson(COutBuffer& out, const CProfile& profile)
{
  const CProfileOptions& o = profile.Options;
  // Needs at least one sample, for front() and back(), and a Worst that is a valid index into
  // Samples.
  const CProfileSample& worst = profile.Samples[static_cast<std::size_t>(profile.Worst)];
  out.Append('{');
  PositionField(out, "home", profile.Samples.front(), true);
  PositionField(out, "to", profile.Samples.back());
  NumberField(out, "length_km", profile.LengthKm);
  NumberField(out, "step_m", profile.StepM);
  NumberField(out, "frequency_mhz", o.FrequencyMHz);
  NumberField(out, "k", o.EarthFactor);
  Key(out, "antennas_m");
  out.Append('[');
  // The heights are a two-element array with Home first, in the same order `--antennas` takes
  // them.
  AppendJsonNumber(out, o.HomeAntennaM);
  out.Append(',');
  AppendJsonNumber(out, o.OtherAntennaM);
  out.Append(']');
  Key(out, "verdict");
  AppendJsonString(out, VerdictText(profile.Verdict));
  Key(out, "incomplete");
  out.Append(profile.Incomplete ? "true" : "false");
  Key(out, "worst");
  out.Append('{');
  NumberField(out, "distance_km", worst.DistanceKm, true);
  NumberField(out, "clearance_m", worst.ClearanceM);
  NumberField(out, "clearance_fresnel", worst.ClearanceShare);
  out.Append('}');
  Key(out, "samples");
  out.Append('[');
  bool first = true;
  for (const CProfileSample& s : profile.Samples)
  {
    if (!first)
      out.Append(',');
    first = false;
    out.Append('{');
    NumberField(out, "distance_km", s.DistanceKm, true);
    NumberField(out, "latitude", s.Latitude);
    NumberField(out, "longitude", s.Longitude);
    Key(out, "terrain_m");
    // The height is an integer, or null when the sample has none.
    if (s.HasHeight)
      out.AppendInt(s.TerrainM);
    else
      out.Append("null");
    Key(out, "ground");
    AppendJsonString(out, GroundWord(s));
    Key(out, "source");
    if (s.Source >= 0)
      AppendJsonString(out, profile.Sources[static_cast<std::size_t>(s.Source)]);
    else
      out.Append("null");
    NumberField(out, "bulge_m", s.BulgeM);
    NumberField(out, "sight_m", s.SightM);
    NumberField(out, "fresnel_m", s.FresnelM);
    NumberField(out, "clearance_m", s.ClearanceM);
    NumberField(out, "clearance_fresnel", s.ClearanceShare);
    out.Append('}');
  }
  out.Append("]}\n");
}
} // namespace

// Gives other files OptionName's wording, so their messages name options the same way.
const char* ProfileOptionName(EProfileField field) { return OptionName(field); }

void AddProfileOptions(CLI::App& app, CProfileCommand& profile)
{
  // Every option is stored as text and parsed only in CheckProfileCommand. The default_str values
  // only show in help: the real defaults come from a fresh CProfileOptions.
  app.add_option("--profile", profile.To,
                 "Prints the radio path profile from --home to TO as CSV (or --json):\n"
                 "terrain, earth bulge, line of sight, first Fresnel zone, clearance");
  app.add_option("--frequency", profile.Frequency,
                 "With --profile: frequency, MHz, 1 to 300000 (300 GHz)")
      ->default_str("144");
  app.add_option("--antennas", profile.Antennas,
                 "With --profile: antenna heights above ground, HOME_M,TO_M,\n"
                 "metres, above 0 and at most 10000")
      ->default_str("10,10");
  app.add_option("--k", profile.EarthFactor,
                 "With --profile: effective earth-radius factor, 0.1 to 100")
      ->default_str("4/3");
  app.add_option("--step", profile.Step,
                 "With --profile: metres between samples (default: the finest terrain\n"
                 "along the path, at least 10 m); one not shorter than the path is\n"
                 "halved to it, so that its middle is checked");
  // The reach options share this command struct and are checked by CheckReachCommand.
  AddReachOptions(app, profile.Reach);
}

std::string CheckProfileCommand(CCommandLine& commandLine)
{
  CProfileCommand& profile = commandLine.Profile;
  // Records whether any tuning option was given, so it can be refused when no profile or reach
  // command is asked for.
  const bool tuned = !profile.Frequency.empty() || !profile.Antennas.empty() ||
                     !profile.EarthFactor.empty() || !profile.Step.empty();
  if (std::string why = CheckReachCommand(commandLine); !why.empty())
    return why;
  // With neither `--profile` nor a reach command, an empty result means there is nothing to check,
  // unless tuning options were given on their own.
  if (profile.To.empty() && !profile.Reach.Asked())
    return tuned ? "--frequency, --antennas, --k and --step go with --profile TO, --profile-sites "
                   "or --horizon"
                 : "";
  // The tables have checked their own company.
  if (!profile.To.empty())
  {
    if (commandLine.HomeText.empty())
      return "--profile needs --home: the path starts at Home";
    if (!commandLine.SiteFile.empty() || !commandLine.Locations.empty())
      return "--profile takes no LOCATION arguments and no --sites";
    if (!commandLine.Rotator.Address.empty())
      return "--profile and --rotator do not go together";
  }

  CProfileOptions& options = profile.Options;
  // The options are reset first, so fields not given keep their defaults even if the check runs
  // again.
  options = CProfileOptions();
  // Only the options given are read; the others keep their defaults.
  std::string refusal;
  // On failure the lambda stores the message in `refusal`; the caller returns it at the first
  // refused option.
  auto read = [&](EProfileField field, const std::string& text) {
    const CProfileOptionError error = ReadProfileOption(field, text, options);
    if (error.IsError())
      refusal = Refusal(error, text);
    return !error.IsError();
  };
  // Options are read in this order (frequency, k, step, antennas), so only the first bad one is
  // reported.
  if (!profile.Frequency.empty() && !read(EProfileField::Frequency, profile.Frequency))
    return refusal;
  if (!profile.EarthFactor.empty() && !read(EProfileField::EarthFactor, profile.EarthFactor))
    return refusal;
  if (!profile.Step.empty() && !read(EProfileField::Step, profile.Step))
    return refusal;
  if (!profile.Antennas.empty())
  {
    // The split is at the first comma: "10,20,30" gives Home "10" and TO "20,30", and the second
    // part goes to ReadProfileOption unchanged.
    const std::size_t comma = profile.Antennas.find(',');
    if (comma == std::string::npos)
      return "--antennas takes two heights, HOME_M,TO_M";
    if (!read(EProfileField::HomeAntenna, profile.Antennas.substr(0, comma)) ||
        !read(EProfileField::OtherAntenna, profile.Antennas.substr(comma + 1)))
      return refusal;
  }
  return "";
}

int RunProfileCommand(const CCommandLine& commandLine, std::ostream& out, std::ostream& err,
                      const COstn15* grid)
{
  const CProfileCommand& command = commandLine.Profile;
  // Through the conversion, so that a grid reference gives the position, and
  // the path the range, that a conversion with the same options shows.
  CConversion conversion(commandLine.Options, {}, grid);
  std::string error;
  if (!conversion.SetHome(TrimLine(commandLine.HomeText), error))
  {
    err << ProgramName << ": --home: " << error << '\n';
    return ExitFailed;
  }
  CRecord record;
  // On failure the conversion leaves its message in `record.Error`.
  if (!conversion.Convert(TrimLine(command.To), record))
  {
    err << ProgramName << ": --profile: " << record.Error << '\n';
    return ExitFailed;
  }

  CProfile profile;
  CProfileOptionError refused;
  try
  {
    // The terrain sources are built inside the try, as their header errors arrive as
    // CTerrainHeaderError.
    CTerrainSources terrain(commandLine.Options.TerrainDirectory, ETerrainReading::Cached,
                            std::make_shared<CTileCache>(ProfileCacheBytes), nullptr,
                            EFolderStamp::NotTaken);
    const bool computed = ComputeProfile(conversion.GetHome(), record.Location(), command.Options,
                                         terrain, profile, refused);
    // Skipped tiles are reported even when the computation refused an option, and before that
    // refusal.
    for (const CSkippedTile& tile : terrain.SkippedSoFar())
      ReportSkippedTile(err, tile);
    if (!computed)
    {
      // Only the field and reason are printed: the refused value is not available here, unlike in
      // Refusal.
      err << ProgramName << ": " << OptionName(refused.Field) << " " << refused.Why << '\n';
      return ExitUsage;
    }
  }
  catch (const CTerrainHeaderError& headerError)
  {
    err << ProgramName << ": " << headerError.what() << '\n';
    return ExitFailed;
  }

  std::string text;
  {
    // The inner scope destroys the buffer after its explicit Flush, so `text` is complete before
    // it goes to `out` in a single write.
    COutBuffer buffer(text);
    if (commandLine.Json)
      WriteJson(buffer, profile);
    else
      WriteCsv(buffer, profile);
    buffer.Flush();
  }
  out << text << std::flush;
  // The stream's state is checked once, after the flush, which catches a failure in the write or
  // the flush.
  if (!out)
  {
    err << ProgramName << ": error writing standard output\n";
    return ExitFailed;
  }
  if (profile.StepShortened)
    err << ProgramName << ": --step " << command.Step << " m is not shorter than the path ("
        << Fixed(profile.LengthKm, KmDecimals) << " km): its middle is checked too, at a step of "
        << Fixed(profile.StepM, MetreDecimals) << " m\n";
  // The verdict, for a reader of the CSV on a terminal; the JSON carries it.
  if (!commandLine.Json)
  {
    const CProfileSample& worst = profile.Samples[static_cast<std::size_t>(profile.Worst)];
    // A small negative clearance rounds to "-0", which is shown as "0": -0.3 gives "-0", printed
    // as "0 m".
    const std::string metres = Fixed(worst.ClearanceM, 0);
    // Distances are written to one decimal, and a trailing ".0" is removed: 90.04 gives "90.0",
    // then "90"; 12.34 stays "12.3".
    std::string km = Fixed(worst.DistanceKm, 1);
    // Whole km as before: "90 km", not "90.0 km".
    if (km.ends_with(".0"))
      km.resize(km.size() - 2);
    err << ProgramName << ": " << VerdictText(profile.Verdict) << "; worst clearance "
        << (metres == "-0" ? "0" : metres) << " m at " << km << " km\n";
  }
  // Samples without a height are counted as 0 m in the figures above, and this note says so.
  if (profile.Incomplete)
    err << ProgramName << ": incomplete: some samples have no terrain height (counted as 0 m)\n";
  return ExitDone;
}
