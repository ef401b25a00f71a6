/*
 * Parses the converter's command line with CLI11 into a CCommandLine. Each option is bound to a
 * local or to a CCommandLine member, the option groups of the other commands are added, and the
 * arguments are parsed. Checks follow in a fixed order: the evenness rules, the cross-option rules
 * and each command group's own check. Any failure becomes a usage message through Usage. Output
 * for --help and --version is captured in Printed instead of being written. On success the locals
 * are copied into the conversion options and the field list is settled.
 */
#include "cli/CommandLine.h"

#include "cli/SiteCommand.h"
#include "convert/Notation.h"
#include "locator/FixedText.h"
#include "sky/SkyTime.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace
{
// Set as the help's footer at 931, so it appears below the option list.
const char* const AutoFormsHelp =
    "--from auto reads a location as it is pasted from maps, GPS units and guides:\n"
    "  Maidenhead locator, any case            IO91wm\n"
    "  grid reference, blanks and any case     TQ 388 773, tq 38877 77320\n"
    "  latitude and longitude, each with N/S or E/W before or after its numbers:\n"
    "    decimal degrees                       51.5074\u00B0 N, 0.1278\u00B0 W   N51.5074 W0.1278\n"
    "    degrees and decimal minutes           N 51\u00B0 30.443 W 000\u00B0 07.652\n"
    "    degrees, minutes and seconds          51 30 26 N 0 7 39 W   51\u00B030'26\"N 0\u00B07'39\"W\n"
    "    (straight or typographic marks, \u00B0 \u2032 \u2033 \u2019 \u201D, and a comma between)\n"
    "  two signed decimal numbers              51.5074, -0.1278   51.5074 -0.1278\n"
    "A signed pair is always latitude first: the order is never guessed.\n"
    "In auto, a grid reference counts only in a 100 km square with land of Great\n"
    "Britain (SV to HP), so JO01 is a locator; a text with two plausible readings\n"
    "(NN12: a Highland grid square and a Pacific locator) is an error naming both.\n"
    "Minutes or seconds of 60 or more, a latitude beyond 90, a longitude beyond 180,\n"
    "a sign against its letter (-51.5 N) and two letters of one kind are errors.\n"
    "  UTM/UPS, hemisphere after the zone      30N 699316 5710164   UPS N 2000000 2000000\n"
    "  MGRS, any case, blanks between groups   30UXC9931610163   30U XC 99316 10163\n"
    "  Irish Grid: one letter, 2 to 10 digits  O 15 34   O1534\n"
    "These three are known by shape alone and no other form accepts them: one\n"
    "letter and digits is Irish (O 15 34), two letters British (OV 15 34); a zone\n"
    "number then three letters is MGRS, then N/S and two numbers is UTM.\n"
    "utm, mgrs, irish_grid, itm_* and the *_ellipsoid_* fields print only when\n"
    "named in --fields; Irish Grid and ITM are Invalid outside Ireland's waters.";

// Stores the message and returns UsageError, so each check can reject with a single return
// statement.
ECommandLineResult Usage(CCommandLine& commandLine, std::string message)
{
  commandLine.Message = std::move(message);
  return ECommandLineResult::UsageError;
}

// The --from names: "auto", then the notations' in their order.
std::vector<std::string> FromNames()
{
  // This list is what CLI::IsMember checks --from against, so a notation left out of it is refused
  // by the parser before NotationFromName ever sees it.
  std::vector<std::string> names{std::string(AutoNotationName)};
  for (const CNotationNames& notation : Notations)
    names.emplace_back(notation.FromName);
  for (const CInputNotationNames& notation : GridNotations)
    names.emplace_back(notation.FromName);
  return names;
}

// Every field name, comma separated, in lines that fit beside the options.
std::string WrappedFieldNames()
{
  // Every item but the last carries its comma, and a line is flushed before an item that would
  // push it past the width. For example, a 50-character line and the item "maidenhead," give 50 +
  // 1 + 11 = 62 > 56, so that item starts a new line. An item longer than the width still goes on
  // a line alone, because the check needs a non-empty line.
  constexpr std::size_t LineWidth = 56;
  std::string text;
  std::string line;
  for (int i = 0; i < FieldCount; ++i)
  {
    std::string item(FieldName(static_cast<EField>(i)));
    if (i + 1 < FieldCount)
      item += ',';
    if (!line.empty() && line.size() + 1 + item.size() > LineWidth)
    {
      text += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  return text + line;
}

// "maidenhead, ngr, dec, dms or auto"
std::string FromNameList()
{
  std::string list;
  for (const CNotationNames& notation : Notations)
    list += std::string(notation.FromName) + ", ";
  for (const CInputNotationNames& notation : GridNotations)
    list += std::string(notation.FromName) + ", ";
  // Drops the trailing ", " so the last notation name runs straight into " or auto".
  list.resize(list.size() - 2);
  return list + " or " + std::string(AutoNotationName);
}
} // namespace

ECommandLineResult ParseCommandLine(int argc, const char* const* argv, const std::string& version,
                                    CCommandLine& commandLine)
{
  CLI::App app{"Converts a location between Maidenhead locator, OS National Grid reference,\n"
               "decimal degrees and degrees-minutes-seconds; adds terrain height and, with\n"
               "--home, range and bearings. Also reads and writes UTM/UPS, MGRS, the Irish\n"
               "Grid and ITM, and gives the range on the WGS84 ellipsoid (--fields). Reads\n"
               "the LOCATION arguments, or else one location per line of standard input.",
               ProgramName};
  const std::vector<std::string> fromNames = FromNames();
  // These initial values are what the conversion gets when an option is absent. The default_str
  // calls below only set the text that help shows.
  std::string from(AutoNotationName);
  std::string terrainDirectory = ".";
  bool imperial = false;
  int locatorLength = DefaultLocatorLength;
  int ngrDigits = DefaultNgrDigits;
  int places = DefaultPlaces;
  std::string fieldList;
  std::string datum(DatumName(EDatum::Helmert));

  app.add_option("--from", from,
                 "Notation of the input: " + FromNameList() + " (the forms auto reads are below)")
      ->check(CLI::IsMember(fromNames))
      ->default_str(std::string(AutoNotationName));
  app.add_option("--home", commandLine.HomeText,
                 "Home location (read like the inputs): adds range and bearings");
  app.add_option("--terrain", terrainDirectory,
                 "Folder of terrain tiles: SRTM (.hgt, .hgt.zip), GeoTIFF (.tif) and\n"
                 "GTOPO30 (.HDR and .DEM), the finest first")
      ->check(CLI::ExistingDirectory)
      ->default_str(".");
  app.add_option("--sites", commandLine.SiteFile,
                 "Converts every site of this file: a site list, GPX, KML, GeoJSON or CSV");
  app.add_flag("--imperial", imperial, "Height in feet and range in miles");
  app.add_flag("--json", commandLine.Json, "One JSON object per input");
  // CLI::Range checks only the bounds, so an odd value such as 7 passes here and is rejected after
  // the parse at 948.
  app.add_option("--locator-length", locatorLength, "Maidenhead locator length, even, 2 to 12")
      ->check(CLI::Range(2, 12))
      ->default_str("8");
  app.add_option("--ngr-digits", ngrDigits, "Grid reference digits, even, 2 to 10")
      ->check(CLI::Range(2, 10))
      ->default_str("6");
  app.add_option("--places", places, "Decimal places of the decimal-degree text")
      ->check(CLI::Range(1, FixedTextMaxDecimals))
      ->default_str("7");
  app.add_option("--datum", datum,
                 "National Grid transformation: helmert (a few metres) or ostn15 (the\n"
                 "Ordnance Survey's grid, about 0.1 m; falls back to helmert off its cover,\n"
                 "as the datum field says)")
      ->check(CLI::IsMember({std::string(DatumName(EDatum::Helmert)),
                             std::string(DatumName(EDatum::Ostn15))}))
      ->default_str(std::string(DatumName(EDatum::Helmert)));
  app.add_option("--fields", fieldList,
                 "Comma list of the fields to print, in that order:\n" + WrappedFieldNames());
  std::string skyTime;
  app.add_option("--time", skyTime,
                 "UTC instant of the sun and moon fields, ISO 8601 (2026-03-20T06:04Z;\n"
                 "default now); sunrise_utc and the other event fields are the first of\n"
                 "that UTC date, empty when there is none; the mutual moon window is the\n"
                 "first span of it with the moon 5 degrees up at Home and the location");
  AddRotatorOptions(app, commandLine.Rotator);
  AddProfileOptions(app, commandLine.Profile);
  AddGpsOptions(app, commandLine.Gps);
  AddLogbookOptions(app, commandLine.Logbook);
  AddSiteOptions(app, commandLine);
  AddMapOptions(app, commandLine.Map);
  app.set_version_flag("--version", std::string(ProgramName) + " " + version);
  app.add_option("location", commandLine.Locations,
                 "Locations to convert (quote those with blanks)");
  app.footer(AutoFormsHelp);

  try
  {
    app.parse(argc, argv);
  }
  catch (const CLI::ParseError& error)
  {
    // CLI11 reports --help and --version as a ParseError whose exit code is Success. Only other
    // codes are real usage errors.
    if (error.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success))
      return Usage(commandLine, error.what());
    std::ostringstream printed;
    std::ostringstream ignored;
    // app.exit writes the help or version text to the first stream. Anything sent to the error
    // stream is dropped.
    app.exit(error, printed, ignored); // --help, --version
    commandLine.Printed = printed.str();
    return ECommandLineResult::Printed;
  }

  // Both lengths count characters in pairs, so an odd count is refused even within its range.
  if (locatorLength % 2 != 0)
    return Usage(commandLine, "--locator-length must be even");
  if (ngrDigits % 2 != 0)
    return Usage(commandLine, "--ngr-digits must be even");
  const bool sites = !commandLine.SiteFile.empty();
  const bool home = !commandLine.HomeText.empty();
  // LOCATION arguments alongside --sites are allowed only when a map file is also named.
  if (sites && !commandLine.Locations.empty() && commandLine.Map.File.empty())
    return Usage(commandLine, "--sites takes no LOCATION arguments");

  // The groups are checked in this order and the first non-empty reason is returned, so later
  // groups are not checked once one fails.
  if (std::string why = CheckRotatorOptions(commandLine); !why.empty())
    return Usage(commandLine, why);
  if (std::string why = CheckProfileCommand(commandLine); !why.empty())
    return Usage(commandLine, why);
  if (std::string why = CheckGpsOptions(commandLine); !why.empty())
    return Usage(commandLine, why);
  if (std::string why = CheckLogbookCommand(commandLine); !why.empty())
    return Usage(commandLine, why);
  if (std::string why = CheckSiteOptions(commandLine); !why.empty())
    return Usage(commandLine, why);
  if (std::string why = CheckMapCommand(commandLine); !why.empty())
    return Usage(commandLine, why);

  // Without --time, SkyInstant keeps whatever value Options already holds.
  if (!skyTime.empty())
  {
    UtcSeconds instant = 0;
    std::string why;
    if (!ReadUtcTime(skyTime, instant, why))
      return Usage(commandLine, "--time: " + why);
    commandLine.Options.SkyInstant = instant;
  }
  // The datum choice feeds DefaultFields, so the default field set can differ between helmert and
  // ostn15.
  const bool ostn15 = datum == DatumName(EDatum::Ostn15);
  std::string error;
  // An explicit --fields list replaces the default set entirely. ParseFieldList is told about
  // --sites and --home so it can judge the names against them.
  if (fieldList.empty())
    commandLine.Fields = DefaultFields(sites, home, ostn15);
  else if (!ParseFieldList(fieldList, sites, home, commandLine.Fields, error))
    return Usage(commandLine, error);

  CConversionOptions& options = commandLine.Options;
  // The return value is ignored because IsMember has already limited the name to the FromNames
  // list.
  NotationFromName(from, options.From); // CLI11 has checked the name
  options.LocatorLength = locatorLength;
  options.NgrDigits = ngrDigits;
  options.Places = places;
  options.Imperial = imperial;
  options.TerrainDirectory = terrainDirectory;
  options.Datum = ostn15 ? EDatum::Ostn15 : EDatum::Helmert;
  return ECommandLineResult::Run;
}
