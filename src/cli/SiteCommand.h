// vorlane-cli's site files: --sites FILE reads our own site file, GPX, KML,
// GeoJSON or CSV (SiteReader.h), and --export-sites FILE writes those sites
// in the format FILE's extension names (SiteWriter.h). Failures are values:
// a usage text from the check, a read with its reason, an exit status from
// the export.
#pragma once

#include "sites/SiteReader.h"

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;

void AddSiteOptions(CLI::App& app, CCommandLine& commandLine);

// After the other options are read: empty when they go together, else why not.
std::string CheckSiteOptions(const CCommandLine& commandLine);

// The sites of --sites, a CSV location column read as the inputs are
// (--from, or each by its shape).
CSiteFileRead ReadCommandLineSites(const CCommandLine& commandLine);

// Says on err, prefixed with the program name, why the file gave no sites
// and how many of its records were skipped. True when anything was said:
// the run is then not wholly valid.
bool ReportSiteRead(const CSiteFileRead& read, const std::string& file, std::ostream& err);

// Writes the sites of --sites to --export-sites. Exit status 0 when every
// record was read and written, 1 when some were not (each named on err) or
// the file could not be written, 2 when --sites cannot be opened.
int RunExportSites(const CCommandLine& commandLine, std::ostream& err);
