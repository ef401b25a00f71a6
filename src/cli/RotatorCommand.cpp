/*
 * Registers, checks and runs the rotator options; every call to rotctld goes through one
 * CRotatorClient per run. CheckRotatorOptions refuses rotator options given without --rotator,
 * conflicting actions, and missing or extra Home and LOCATION. RunRotatorCommand then takes the
 * first branch that applies: report the position, turn to a park or given azimuth, or turn to the
 * bearing from Home to the one LOCATION. Each successful branch prints one azimuth line. The run
 * parses the address and the timeout again instead of relying on the check alone.
 */
#include "cli/RotatorCommand.h"

#include "cli/CommandLine.h"
#include "convert/Conversion.h"
#include "cli/LineInput.h"
#include "locator/FixedText.h"
#include "rotator/RotatorBearing.h"
#include "rotator/RotatorClient.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <ostream>
#include <utility>

namespace
{
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int AzimuthPrecision = 7;
constexpr int AzimuthDecimals = 1;
// Converts the limit to milliseconds: 2.5 s becomes 2500 ms.
constexpr double MillisecondsPerSecond = 1000.0;

// Says message on err with the program name and returns status 1.
int Failed(std::ostream& err, const std::string& message)
{
  err << ProgramName << ": " << message << '\n';
  return ExitFailed;
}

// The one line of output; a full disk or a closed pipe is a failure as it is
// for conversions.
int WriteAzimuth(std::ostream& out, std::ostream& err, double azimuth)
{
  out << FixedText(azimuth, AzimuthPrecision, AzimuthDecimals) << '\n' << std::flush;
  if (!out)
    return Failed(err, "error writing standard output");
  return ExitDone;
}

// Fixed six decimals: 0.1 prints as "0.100000" and 60 as "60.000000".
std::string SixDecimals(double value)
{
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, written.ptr);
}

// In the words CLI11's own range check uses for the other options.
std::string NotInTimeoutRange()
{
  return "not in range " + SixDecimals(RotatorTimeoutMinSeconds) + " to " +
         SixDecimals(RotatorTimeoutMaxSeconds);
}

// CLI::Range's comparisons are all false for NaN, so it lets "nan" through;
// this one keeps its help text and refuses what is not in range.
CLI::Validator TimeoutRange()
{
  // Keeps CLI::Range's help text but replaces its check. lexical_cast refuses text that is not a
  // number, and RotatorTimeoutInRange refuses NaN and values outside the range. For example,
  // "0.05" gives "Value 0.05 not in range 0.100000 to 60.000000".
  CLI::Validator range = CLI::Range(RotatorTimeoutMinSeconds, RotatorTimeoutMaxSeconds);
  range.operation([](std::string& text) {
    double seconds = 0.0;
    if (CLI::detail::lexical_cast(text, seconds) && RotatorTimeoutInRange(seconds))
      return std::string();
    return "Value " + text + " " + NotInTimeoutRange();
  });
  return range;
}
} // namespace

// Both comparisons are false for NaN, and each infinity fails one of them, so only finite values
// in range pass.
bool RotatorTimeoutInRange(double seconds)
{
  return seconds >= RotatorTimeoutMinSeconds && seconds <= RotatorTimeoutMaxSeconds;
}

// --rotator-path accepts only short or long. The two azimuths stay texts, empty when not given;
// CheckRotatorOptions and the run read them. The park azimuth's "0" is only the default shown in
// help.
void AddRotatorOptions(CLI::App& app, CRotatorOptions& options)
{
  app.add_option("--rotator", options.Address,
                 "Turns the rotator behind Hamlib's rotctld at HOST[:PORT] (port 4533 by default)\n"
                 "to the bearing from --home to the one LOCATION");
  app.add_flag("--rotator-position", options.Position,
               "With --rotator: prints the rotator's azimuth in degrees instead");
  app.add_option("--rotator-path", options.Path,
                 "With --rotator: turn along the short path (the bearing) or the long one\n"
                 "(the bearing plus 180 degrees)")
      ->check(CLI::IsMember({"short", "long"}))
      ->default_str("short");
  app.add_flag("--rotator-park", options.Park,
               "With --rotator: turns to the park azimuth (--park-azimuth) instead");
  app.add_option("--park-azimuth", options.ParkAzimuth,
                 "The park azimuth in degrees, 0 to 360")
      ->default_str("0");
  app.add_option("--rotator-azimuth", options.Azimuth,
                 "With --rotator: turns to this azimuth in degrees, 0 to 360, instead");
  app.add_option("--rotator-timeout", options.TimeoutSeconds,
                 "Time limit of each call to rotctld, seconds")
      ->check(TimeoutRange())
      ->default_str("2");
}

// Without --rotator, the first of position, park, azimuth and long path given is named, then
// --park-azimuth. With --rotator, the checks run in order: address, --sites, one action at a time,
// --park-azimuth needing park, long path needing a bearing turn, the azimuth texts, then LOCATION
// and Home.
std::string CheckRotatorOptions(const CCommandLine& commandLine)
{
  const CRotatorOptions& rotator = commandLine.Rotator;
  const bool park = rotator.Park;
  const bool azimuth = !rotator.Azimuth.empty();
  // Only "long" counts as given, so --rotator-path short alone passes without --rotator.
  const bool longPath = rotator.Path == "long";
  if (rotator.Address.empty())
  {
    for (const auto& [given, name] : {std::pair{rotator.Position, "--rotator-position"},
                                      std::pair{park, "--rotator-park"},
                                      std::pair{azimuth, "--rotator-azimuth"},
                                      std::pair{longPath, "--rotator-path"}})
      if (given)
        return std::string(name) + " needs --rotator HOST:PORT";
    return rotator.ParkAzimuth.empty() ? "" : "--park-azimuth needs --rotator-park";
  }
  std::string host;
  int port = 0;
  std::string error;
  if (!ParseRotatorAddress(rotator.Address, host, port, error))
    return "--rotator: " + error;
  if (!commandLine.SiteFile.empty())
    return "--rotator takes no --sites";
  // The bools are summed: --rotator-park with --rotator-azimuth gives 2 and is refused.
  if (int(rotator.Position) + int(park) + int(azimuth) > 1)
    return "--rotator-position, --rotator-park and --rotator-azimuth go one at a time";
  if (!rotator.ParkAzimuth.empty() && !park)
    return "--park-azimuth needs --rotator-park";
  if (longPath && (rotator.Position || park || azimuth))
    return "--rotator-path goes with a turn to a bearing only";
  // degrees is read only to refuse bad text; the run reads the azimuth again.
  double degrees = 0.0;
  if (park && !rotator.ParkAzimuth.empty() && !ReadAzimuth(rotator.ParkAzimuth, degrees, error))
    return "--park-azimuth: " + error;
  if (azimuth && !ReadAzimuth(rotator.Azimuth, degrees, error))
    return "--rotator-azimuth: " + error;
  // These three actions need neither Home nor a LOCATION, and they refuse a LOCATION.
  if (rotator.Position || park || azimuth)
  {
    const char* name = rotator.Position ? "--rotator-position" : park ? "--rotator-park" : "--rotator-azimuth";
    return commandLine.Locations.empty() ? "" : std::string(name) + " takes no LOCATION";
  }
  if (commandLine.HomeText.empty())
    return "--rotator needs --home: the bearing is from Home";
  if (commandLine.Locations.size() != 1)
    return "--rotator needs exactly one LOCATION";
  return "";
}

// Expects CheckRotatorOptions to have passed. Exits 2 for an address, timeout, azimuth or Home
// that does not read, and 1 for a client error, a LOCATION without a bearing, or a failed write.
int RunRotatorCommand(const CCommandLine& commandLine, std::ostream& out, std::ostream& err,
                      const COstn15* grid)
{
  const CRotatorOptions& options = commandLine.Rotator;
  std::string host;
  int port = 0;
  std::string error;
  if (!ParseRotatorAddress(options.Address, host, port, error))
  {
    err << ProgramName << ": --rotator: " << error << '\n';
    return ExitUsage;
  }
  if (!RotatorTimeoutInRange(options.TimeoutSeconds))
  {
    err << ProgramName << ": --rotator-timeout: time limit " << NotInTimeoutRange() << '\n';
    return ExitUsage;
  }
  // Truncates toward zero, so 0.1 s becomes 100 ms. The range check above makes sure the value
  // cast is finite.
  const auto limit = std::chrono::milliseconds(
      static_cast<long long>(options.TimeoutSeconds * MillisecondsPerSecond));
  CRotatorClient client(host, port, limit);

  if (options.Position)
  {
    double azimuth = 0.0;
    double elevation = 0.0;
    if (!client.GetPosition(azimuth, elevation))
      return Failed(err, client.Error());
    return WriteAzimuth(out, err, azimuth);
  }

  // A park with no --park-azimuth turns to RotatorDefaultParkDeg. A text that does not read is a
  // usage error (2).
  if (options.Park || !options.Azimuth.empty())
  {
    const std::string& text = options.Park ? options.ParkAzimuth : options.Azimuth;
    double azimuth = RotatorDefaultParkDeg;
    if (!text.empty() && !ReadAzimuth(text, azimuth, error))
    {
      err << ProgramName << ": " << (options.Park ? "--park-azimuth: " : "--rotator-azimuth: ") << error
          << '\n';
      return ExitUsage;
    }
    if (!client.SetPosition(azimuth))
      return Failed(err, client.Error());
    return WriteAzimuth(out, err, azimuth);
  }

  // The bearing exactly as the conversion output and the window give it.
  CConversion conversion(commandLine.Options, {EField::BearingDeg}, grid);
  // Here a Home that does not read is usage (2), while RunReachCommand gives 1 for the same
  // failure.
  if (!conversion.SetHome(TrimLine(commandLine.HomeText), error))
  {
    err << ProgramName << ": --home: " << error << '\n';
    return ExitUsage;
  }
  CRecord record;
  const std::string& location = commandLine.Locations.front();
  // A record without Path has no bearing; the message uses the record's error, or "no bearing"
  // when that is empty.
  if (!conversion.Convert(TrimLine(location), record) || !record.Path)
    return Failed(err, location + ": " + (record.Error.empty() ? "no bearing" : record.Error));
  // The azimuth printed is exactly the one sent to the rotator.
  const double bearing = options.Path == "long" ? LongPathAzimuth(record.Path->BearingDeg)
                                               : RotatorBearing(record.Path->BearingDeg);
  if (!client.SetPosition(bearing))
    return Failed(err, client.Error());
  return WriteAzimuth(out, err, bearing);
}
