// vorlane-cli's path profile: --profile TO with --home prints the radio path
// profile from Home to TO (see paths/Profile.h) as CSV with a header, or with
// --json as one object with the summary and the samples. Antenna heights and
// steps are metres, the frequency MHz, k the effective earth-radius factor.
// Failures are values: a usage text from the check, an exit status from the
// run (0 verdict computed, 1 a location that does not read or a terrain
// failure, 2 usage).
#pragma once

#include "cli/ReachCommand.h"
#include "paths/Profile.h"

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;
class COstn15;

struct CProfileCommand
{
  std::string To;        // empty: no profile
  std::string Frequency; // the option texts, read by CheckProfileCommand
  std::string Antennas;
  std::string EarthFactor;
  std::string Step;
  CProfileOptions Options; // filled by CheckProfileCommand
  CReachCommand Reach;     // the tables that take the same options
};

// The option as the command line names it: "--frequency", "--antennas: Home's height".
const char* ProfileOptionName(EProfileField field);

void AddProfileOptions(CLI::App& app, CProfileCommand& profile);

// After the other options are read: empty when they go together and every
// number is a positive finite one within its range (filling Options), else
// why not.
std::string CheckProfileCommand(CCommandLine& commandLine);

// Home and TO are read as the conversion reads them; grid reads grid
// references through OSTN15 when --datum ostn15 chose it.
int RunProfileCommand(const CCommandLine& commandLine, std::ostream& out, std::ostream& err,
                      const COstn15* grid = nullptr);
