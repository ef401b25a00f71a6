// The options of vorlane-cli read from its arguments (CLI11), with the checks
// the tool adds: even lengths, --sites without LOCATION arguments, a known
// --fields list. Reports a usage error as text, never by exiting, so tests
// and fuzzers can call it.
#pragma once

#include "cli/GpsCommand.h"
#include "cli/LogbookCommand.h"
#include "cli/MapCommand.h"
#include "cli/ProfileCommand.h"
#include "cli/RotatorCommand.h"
#include "convert/Conversion.h"
#include "convert/Fields.h"

#include <string>
#include <vector>

enum class ECommandLineResult
{
  Run,        // options read; convert
  Printed,    // --help or --version: Printed holds the text for standard output
  UsageError, // Message says why; exit status 2
};

struct CCommandLine
{
  CConversionOptions Options;
  std::vector<EField> Fields;
  std::string HomeText;  // empty: no Home
  std::string SiteFile;  // empty: no site list
  std::string ExportFile; // --export-sites: empty: none
  bool Json = false;
  std::vector<std::string> Locations;
  CRotatorOptions Rotator; // Address empty: no rotator
  CProfileCommand Profile; // To empty: no profile
  CGpsOptions Gps;         // Wanted false: no GPS
  CLogbookCommand Logbook; // both files empty: no logbook
  CMapCommand Map;         // File empty: no map
  std::string Printed;
  std::string Message;
};

inline constexpr char ProgramName[] = "vorlane-cli";

ECommandLineResult ParseCommandLine(int argc, const char* const* argv, const std::string& version,
                                    CCommandLine& commandLine);
