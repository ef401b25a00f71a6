// vorlane-cli: converts locations given as arguments, as lines of standard
// input or as the sites of a site list, printing every notation of each.
// Exit status: 0 all inputs valid, 1 some invalid, 2 usage error (--rotator
// and --profile have their own, in their headers).
#include "cli/CommandLine.h"
#include "cli/GpsCommand.h"
#include "cli/HeldLines.h"
#include "cli/LineInput.h"
#include "cli/LogbookCommand.h"
#include "cli/MapCommand.h"
#include "cli/Output.h"
#include "cli/ProfileCommand.h"
#include "cli/ReachCommand.h"
#include "cli/RotatorCommand.h"
#include "cli/SiteCommand.h"
#include "convert/Conversion.h"
#include "convert/Fields.h"
#include "datum/Ostn15.h"
#include "locator/DataFiles.h"
#include "sites/Point.h"
#include "terrain/TileFile.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace
{
constexpr int ExitAllValid = 0;
constexpr int ExitSomeInvalid = 1;
constexpr int ExitUsage = 2;

int UsageError(const std::string& message)
{
  std::cerr << ProgramName << ": " << message << "\nRun with --help for more information.\n";
  return ExitUsage;
}

// Counts what went wrong and says it once on standard error where needed.
struct CRunStatus
{
  bool SomeInvalid = false;
  bool TerrainFailed = false;

  void Note(const CRecord& record, CConversion& conversion)
  {
    // A bad tile is passed over like a missing one; the user hears of it once.
    for (const CSkippedTile& tile : conversion.TakeSkippedTiles())
      ReportSkippedTile(std::cerr, tile);
    if (!record.Valid)
      SomeInvalid = true;
    if (!record.TerrainError.empty())
    {
      if (!TerrainFailed)
        std::cerr << ProgramName << ": " << record.TerrainError << '\n';
      TerrainFailed = true;
    }
  }
  int ExitCode() const { return SomeInvalid || TerrainFailed ? ExitSomeInvalid : ExitAllValid; }
};
} // namespace

int main(int argc, char** argv)
{
  // Random points over a large folder of tiles keep many of them open.
  RaiseOpenFileLimit();
  CCommandLine commandLine;
  switch (ParseCommandLine(argc, argv, VORLANE_VERSION, commandLine))
  {
  case ECommandLineResult::Printed:
    std::cout << commandLine.Printed << std::flush;
    if (!std::cout)
    {
      std::cerr << ProgramName << ": error writing standard output\n";
      return ExitSomeInvalid;
    }
    return ExitAllValid;
  case ECommandLineResult::UsageError:
    return UsageError(commandLine.Message);
  case ECommandLineResult::Run:
    break;
  }
  const std::vector<EField>& fields = commandLine.Fields;
  const std::string& siteFile = commandLine.SiteFile;
  const bool json = commandLine.Json;
  const bool sites = !siteFile.empty();
  const bool home = !commandLine.HomeText.empty();
  std::string error;
  // Opened once for the whole run: reading the grid costs far more than a point.
  std::optional<COstn15> grid;
  if (commandLine.Options.Datum == EDatum::Ostn15)
  {
    grid.emplace(DataFileCandidates(Ostn15GridFileName));
    if (!grid->IsAvailable())
    {
      std::cerr << ProgramName << ": --datum ostn15: " << grid->GetError() << '\n';
      return ExitUsage;
    }
  }
  if (!commandLine.Map.File.empty())
    return ExecMapProgram(argv, std::cerr);
  if (LogbookRequested(commandLine))
    return RunLogbookCommand(commandLine, std::cerr, grid ? &*grid : nullptr);
  if (!commandLine.Rotator.Address.empty())
    return RunRotatorCommand(commandLine, std::cout, std::cerr, grid ? &*grid : nullptr);
  if (!commandLine.Profile.To.empty())
    return RunProfileCommand(commandLine, std::cout, std::cerr, grid ? &*grid : nullptr);
  if (!commandLine.ExportFile.empty())
    return RunExportSites(commandLine, std::cerr);
  if (commandLine.Profile.Reach.Asked())
    return RunReachCommand(commandLine, std::cout, std::cerr, grid ? &*grid : nullptr);
  // A run converts many points: whole tiles are read once and kept.
  CConversionOptions options = commandLine.Options;
  options.TerrainReading = ETerrainReading::Cached;
  CConversion conversion(options, fields, grid ? &*grid : nullptr);
  if (home && !conversion.SetHome(TrimLine(commandLine.HomeText), error))
    return UsageError("--home: " + error);

  std::vector<std::string> locations = commandLine.Locations;
  if (commandLine.Gps.Wanted)
  {
    std::string location;
    int exitStatus = ExitSomeInvalid;
    if (!ReadGpsLocation(commandLine.Gps, location, std::cerr, exitStatus))
      return exitStatus;
    locations.push_back(location);
  }

  const CSiteFileRead siteRead = sites ? ReadCommandLineSites(commandLine) : CSiteFileRead();
  if (sites && !siteRead.Opened)
    return UsageError("cannot open site list " + siteFile + ": " + siteRead.Error);

  COutBuffer out(STDOUT_FILENO);
  CRecordWriter writer(out, fields, json);
  if (!json && isatty(STDOUT_FILENO))
    writer.WriteHeader();
  CRecord record;
  CRunStatus status;
  auto convertText = [&](std::string_view text) {
    conversion.Convert(text, record);
    writer.Write(record);
    status.Note(record, conversion);
  };

  if (sites)
  {
    if (ReportSiteRead(siteRead, siteFile, std::cerr))
      status.SomeInvalid = true;
    for (const CPoint& site : siteRead.Sites)
    {
      conversion.ConvertSite(site, record);
      writer.Write(record);
      status.Note(record, conversion);
    }
  }
  else if (!locations.empty())
  {
    for (const std::string& location : locations)
      convertText(TrimLine(location));
  }
  else
  {
    // Heights are looked up one line late (see HeldLines.h); before waiting
    // for input, the line held back is finished and everything shown.
    CHeldLines lines(conversion, [&](const CRecord& done) {
      writer.Write(done);
      status.Note(done, conversion);
    });
    CLineInput input(STDIN_FILENO, [&] {
      lines.Finish();
      out.Flush();
    });
    std::string_view line;
    bool cut = false;
    while (input.Next(line, cut) && !out.Failed())
    {
      const std::string_view text = TrimLine(line);
      if (text.empty())
        continue;
      if (!cut)
      {
        lines.Convert(text);
        continue;
      }
      record = CRecord();
      record.Input.assign(text);
      record.Error = "line longer than " + std::to_string(LineMaxBytes) + " bytes";
      record.SetInvalid();
      lines.Pass(record);
    }
    lines.Finish();
    if (input.Failed())
    {
      std::cerr << ProgramName << ": error reading standard input\n";
      status.SomeInvalid = true;
    }
  }
  out.Flush();
  if (out.Failed())
  {
    std::cerr << ProgramName << ": error writing standard output\n";
    return ExitSomeInvalid;
  }
  return status.ExitCode();
}
