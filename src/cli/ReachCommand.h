// vorlane-cli's tables from Home: --profile-sites with --home and --sites
// prints one line per site of the list (name, range_km, bearing_deg,
// verdict, worst_clearance_m, worst_distance_km; see paths/SiteReach.h), and
// --horizon with --home one line per azimuth (azimuth_deg, elevation_deg,
// distance_km, latitude, longitude, ground; see paths/Horizon.h), as CSV with
// a header or with --json one object per line. Both take --profile's options
// (antenna heights, frequency, k, step). Failures are values: a usage text
// from the check, an exit status from the run (0 all computed, 1 a location
// or site that does not read or a terrain failure, 2 usage).
#pragma once

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;
struct CProfileCommand;
class COstn15;

struct CReachCommand
{
  bool Sites = false;   // --profile-sites
  bool Horizon = false; // --horizon
  std::string StepText; // the option texts, read by CheckReachCommand
  std::string RangeText;
  double StepDeg = 0.0; // filled by CheckReachCommand
  double RangeKm = 0.0;

  bool Asked() const { return Sites || Horizon; }
};

void AddReachOptions(CLI::App& app, CReachCommand& reach);

// After the other options are read: empty when they go together and the
// horizon's numbers read, else why not. The profile options themselves are
// read by CheckProfileCommand.
std::string CheckReachCommand(CCommandLine& commandLine);

int RunReachCommand(const CCommandLine& commandLine, std::ostream& out, std::ostream& err,
                    const COstn15* grid = nullptr);
