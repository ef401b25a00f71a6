/*
 * Binds --export-sites and checks that it comes with --sites and a known extension. Reads --sites
 * with each location text parsed by a CLocationReader set from --from, reports read problems, and
 * writes the export. ReadCommandLineSites and ReportSiteRead also serve the conversion run and the
 * reach tables. RunExportSites expects CheckSiteOptions to have passed.
 */
#include "cli/SiteCommand.h"

#include "cli/CommandLine.h"
#include "sites/SiteWriter.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace
{
// Export statuses: 0 every record read and written, 1 some not or the file not written, 2 a list
// that cannot be opened.
constexpr int ExitAllWritten = 0;
constexpr int ExitSomeNot = 1;
constexpr int ExitUsage = 2;
} // namespace

void AddSiteOptions(CLI::App& app, CCommandLine& commandLine)
{
  app.add_option("--export-sites", commandLine.ExportFile,
                 "Writes the sites of --sites to this file, in the format of its\n"
                 "extension: .gpx, .kml, .geojson, .csv or .dat (a site file)");
}

std::string CheckSiteOptions(const CCommandLine& commandLine)
{
  if (commandLine.ExportFile.empty())
    return "";
  if (commandLine.SiteFile.empty())
    return "--export-sites needs --sites: the sites to write";
  // SiteFormatOfName gives no format for an extension it does not know.
  if (!SiteFormatOfName(commandLine.ExportFile))
    return "--export-sites: " + commandLine.ExportFile +
           " must end in .gpx, .kml, .geojson, .json, .csv or .dat";
  return "";
}

CSiteFileRead ReadCommandLineSites(const CCommandLine& commandLine)
{
  // One reader, locator and error text serve every row. A row that does not read returns false to
  // ReadSiteFile, and its error text is dropped here.
  CLocationReader reader(commandLine.Options.From);
  CLocator location;
  std::string error;
  return ReadSiteFile(commandLine.SiteFile,
                      [&](std::string_view text, double& latitude, double& longitude) {
                        if (!reader.Read(text, location, error))
                          return false;
                        latitude = location.GetLatitude();
                        longitude = location.GetLongitude();
                        return true;
                      });
}

bool ReportSiteRead(const CSiteFileRead& read, const std::string& file, std::ostream& err)
{
  bool said = false;
  // Read false means the file gave nothing usable; the skip and truncation notes can still follow.
  if (!read.Read)
  {
    err << ProgramName << ": no sites in " << file << ": " << read.Error << '\n';
    said = true;
  }
  if (const std::string skipped = SkippedSummary(read); !skipped.empty())
  {
    err << ProgramName << ": " << file << ": " << skipped << '\n';
    said = true;
  }
  if (read.Truncated)
  {
    err << ProgramName << ": " << file << ": only the first " << SiteFileMaxSites
        << " sites are read\n";
    said = true;
  }
  return said;
}

int RunExportSites(const CCommandLine& commandLine, std::ostream& err)
{
  // Read afresh here rather than shared with the conversion run.
  const CSiteFileRead read = ReadCommandLineSites(commandLine);
  if (!read.Opened)
  {
    err << ProgramName << ": cannot open site list " << commandLine.SiteFile << ": " << read.Error
        << "\nRun with --help for more information.\n";
    return ExitUsage;
  }
  bool someNot = ReportSiteRead(read, commandLine.SiteFile, err);
  // With no sites read the export file is never written, and the status is 1.
  if (!read.Read)
    return ExitSomeNot;
  // CheckSiteOptions has made sure of the extension.
  const ESiteFormat format = SiteFormatOfName(commandLine.ExportFile).value_or(ESiteFormat::Csv);
  const CSiteWrite write = WriteSites(read.Sites, format);
  for (const std::string& skipped : write.Skipped)
  {
    err << ProgramName << ": not written: " << skipped << '\n';
    someNot = true;
  }
  std::string error;
  // The whole text is written in one call; a failure exits 1, even if every site was read.
  if (!ReplaceFile(commandLine.ExportFile, write.Text, error))
  {
    err << ProgramName << ": " << commandLine.ExportFile << ": " << error << '\n';
    return ExitSomeNot;
  }
  return someNot ? ExitSomeNot : ExitAllWritten;
}
