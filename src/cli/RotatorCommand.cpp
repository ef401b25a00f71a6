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

namespace
{
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int AzimuthPrecision = 7;
constexpr int AzimuthDecimals = 1;
constexpr double MillisecondsPerSecond = 1000.0;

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

bool RotatorTimeoutInRange(double seconds)
{
  return seconds >= RotatorTimeoutMinSeconds && seconds <= RotatorTimeoutMaxSeconds;
}

void AddRotatorOptions(CLI::App& app, CRotatorOptions& options)
{
  app.add_option("--rotator", options.Address,
                 "Turns the rotator behind Hamlib's rotctld at HOST[:PORT] (port 4533 by default)\n"
                 "to the bearing from --home to the one LOCATION");
  app.add_flag("--rotator-position", options.Position,
               "With --rotator: prints the rotator's azimuth in degrees instead");
  app.add_option("--rotator-timeout", options.TimeoutSeconds,
                 "Time limit of each call to rotctld, seconds")
      ->check(TimeoutRange())
      ->default_str("2");
}

std::string CheckRotatorOptions(const CCommandLine& commandLine)
{
  const CRotatorOptions& rotator = commandLine.Rotator;
  if (rotator.Address.empty())
    return rotator.Position ? "--rotator-position needs --rotator HOST:PORT" : "";
  std::string host;
  int port = 0;
  std::string error;
  if (!ParseRotatorAddress(rotator.Address, host, port, error))
    return "--rotator: " + error;
  if (!commandLine.SiteFile.empty())
    return "--rotator takes no --sites";
  if (rotator.Position)
    return commandLine.Locations.empty() ? "" : "--rotator-position takes no LOCATION";
  if (commandLine.HomeText.empty())
    return "--rotator needs --home: the bearing is from Home";
  if (commandLine.Locations.size() != 1)
    return "--rotator needs exactly one LOCATION";
  return "";
}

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

  // The bearing exactly as the conversion output and the window give it.
  CConversion conversion(commandLine.Options, {EField::BearingDeg}, grid);
  if (!conversion.SetHome(TrimLine(commandLine.HomeText), error))
  {
    err << ProgramName << ": --home: " << error << '\n';
    return ExitUsage;
  }
  CRecord record;
  const std::string& location = commandLine.Locations.front();
  if (!conversion.Convert(TrimLine(location), record) || !record.Path)
    return Failed(err, location + ": " + (record.Error.empty() ? "no bearing" : record.Error));
  const double bearing = RotatorBearing(record.Path->BearingDeg);
  if (!client.SetPosition(bearing))
    return Failed(err, client.Error());
  return WriteAzimuth(out, err, bearing);
}
