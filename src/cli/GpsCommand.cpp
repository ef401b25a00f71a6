#include "cli/GpsCommand.h"

#include "cli/CommandLine.h"
#include "gps/GpsdClient.h"
#include "locator/FixedText.h"
#include "net/TcpConnect.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <ostream>

namespace
{
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int PositionDecimals = 9; // gpsd's own, about 0.1 mm
constexpr int PositionPrecision = 17;
constexpr double MillisecondsPerSecond = 1000.0;

bool TimeoutInRange(double seconds)
{
  return seconds >= GpsTimeoutMinSeconds && seconds <= GpsTimeoutMaxSeconds;
}
} // namespace

void AddGpsOptions(CLI::App& app, CGpsOptions& options)
{
  app.add_option("--gpsd", options.Address,
                 "Describes where gpsd's GPS is: the first fix from gpsd at HOST[:PORT]\n"
                 "(localhost:2947 by default) is the location")
      ->expected(0, 1)
      ->each([&options](const std::string&) { options.Wanted = true; })
      ->trigger_on_parse();
  app.add_option("--gps-timeout", options.TimeoutSeconds, "How long to wait for a fix, seconds")
      ->check(CLI::Validator(
          [](std::string& text) {
            double seconds = 0.0;
            if (CLI::detail::lexical_cast(text, seconds) && TimeoutInRange(seconds))
              return std::string();
            return "Value " + text + " not in range 0.1 to 3600";
          },
          "0.1 to 3600"))
      ->default_str("10");
}

std::string CheckGpsOptions(const CCommandLine& commandLine)
{
  const CGpsOptions& gps = commandLine.Gps;
  if (!gps.Wanted)
    return "";
  std::string host;
  int port = 0;
  std::string error;
  if (!gps.Address.empty() && !ParseHostPort(gps.Address, "gpsd", GpsdDefaultPort, host, port, error))
    return "--gpsd: " + error;
  if (!commandLine.Locations.empty())
    return "--gpsd takes no LOCATION: the fix is the location";
  if (!commandLine.SiteFile.empty())
    return "--gpsd takes no --sites";
  if (!commandLine.Rotator.Address.empty() || !commandLine.Profile.To.empty() || LogbookRequested(commandLine))
    return "--gpsd goes with conversions only";
  return "";
}

bool ReadGpsLocation(const CGpsOptions& options, std::string& location, std::ostream& err, int& exitStatus)
{
  std::string host = GpsdDefaultHost;
  int port = GpsdDefaultPort;
  std::string error;
  if (!options.Address.empty() && !ParseHostPort(options.Address, "gpsd", GpsdDefaultPort, host, port, error))
  {
    err << ProgramName << ": --gpsd: " << error << '\n';
    exitStatus = ExitUsage;
    return false;
  }
  if (!TimeoutInRange(options.TimeoutSeconds))
  {
    err << ProgramName << ": --gps-timeout: not in range 0.1 to 3600\n";
    exitStatus = ExitUsage;
    return false;
  }
  const auto limit =
      std::chrono::milliseconds(static_cast<long long>(std::ceil(options.TimeoutSeconds * MillisecondsPerSecond)));
  const CGpsFixResult result = WaitForGpsFix(host, port, limit);
  if (!result.Found)
  {
    err << ProgramName << ": " << result.Error << '\n';
    exitStatus = ExitFailed;
    return false;
  }
  location = FixedText(result.Fix.Latitude, PositionPrecision, PositionDecimals) + " " +
             FixedText(result.Fix.Longitude, PositionPrecision, PositionDecimals);
  return true;
}
