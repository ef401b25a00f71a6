// vorlane-cli's logbooks: --adif IN.adi fills each contact's DISTANCE and
// ANT_AZ (see logbook/AdifFiller.h), from --home where a contact does not say
// where it was made, on the WGS84 ellipsoid or, with --earth sphere, the
// window's sphere; --edi IN.edi scores a REG1TEST contest log (see
// logbook/EdiScore.h). The result goes to standard output, or with --output
// to that file, written whole beside it and then renamed into place; a
// summary goes to standard error. Failures are values: a usage text from
// the check, an exit status from the run (0 everything filled or scored, 1
// some contacts left, skipped or invalid, or the log unreadable or
// unwritable, 2 usage).
#pragma once

#include "logbook/ContactPath.h"

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;
class COstn15;

struct CLogbookCommand
{
  std::string AdifFile; // empty: no logbook
  std::string EdiFile;  // empty: no contest log
  std::string OutputFile;
  std::string Earth; // the option text, read by CheckLogbookCommand
  EEarthModel EarthModel = EEarthModel::Ellipsoid;
};

void AddLogbookOptions(CLI::App& app, CLogbookCommand& logbook);

// After the other options are read: empty when they go together, else why not.
std::string CheckLogbookCommand(CCommandLine& commandLine);

bool LogbookRequested(const CCommandLine& commandLine);

// Home is read as the conversion reads it; grid reads a grid reference
// through OSTN15 when --datum ostn15 chose it.
int RunLogbookCommand(const CCommandLine& commandLine, std::ostream& err,
                      const COstn15* grid = nullptr);
