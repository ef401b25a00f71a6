// vorlane-cli's rotator options: --rotator HOST:PORT turns the antenna
// rotator behind Hamlib's rotctld to the bearing from --home to the one
// LOCATION (the bearing as the window shows it, one decimal, 0.0 for 360.0);
// with --rotator-path long it turns to the long path (that bearing turned half
// a circle), with --rotator-park to the park azimuth (--park-azimuth, 0 by
// default), with --rotator-azimuth to the azimuth given, and with
// --rotator-position it prints the rotator's azimuth instead. Bearings
// and azimuths are degrees clockwise from north. Failures are values: a
// usage text from the check, an exit status from the run.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;
class COstn15;

struct CRotatorOptions
{
  std::string Address;          // empty: no rotator
  bool Position = false;        // --rotator-position
  std::string Path = "short";   // --rotator-path: "short" or "long"
  bool Park = false;            // --rotator-park
  std::string ParkAzimuth;      // --park-azimuth, degrees as typed; empty: 0
  std::string Azimuth;          // --rotator-azimuth, degrees as typed; empty: none
  double TimeoutSeconds = 2.0;  // --rotator-timeout, every call's time limit
};

inline constexpr double RotatorTimeoutMinSeconds = 0.1;
inline constexpr double RotatorTimeoutMaxSeconds = 60.0;

// False for NaN and the infinities too: only a limit in range is ever made
// into milliseconds.
bool RotatorTimeoutInRange(double seconds);

void AddRotatorOptions(CLI::App& app, CRotatorOptions& options);

// After the other options are read: empty when they go together, else why not.
std::string CheckRotatorOptions(const CCommandLine& commandLine);

// Runs the rotator command. Exit status 0 when the daemon answered "RPRT 0"
// (or gave its position), 1 with its error or a location that does not read,
// 2 for a usage error; messages go to err prefixed with the program name.
// grid reads grid references through OSTN15 when --datum ostn15 chose it.
int RunRotatorCommand(const CCommandLine& commandLine, std::ostream& out, std::ostream& err,
                      const COstn15* grid = nullptr);
