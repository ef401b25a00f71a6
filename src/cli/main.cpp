// vorlane-cli: converts locations given as arguments, as lines of standard
// input or as the sites of a site list, printing every notation of each.
// Exit status: 0 all inputs valid, 1 some invalid, 2 usage error.
#include "cli/Conversion.h"
#include "cli/Fields.h"
#include "cli/LineInput.h"
#include "cli/Output.h"
#include "locator/FixedText.h"
#include "sites/Point.h"
#include "sites/SiteList.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr int ExitAllValid = 0;
constexpr int ExitSomeInvalid = 1;
constexpr int ExitUsage = 2;
const char ProgramName[] = "vorlane-cli";

int UsageError(const std::string& message)
{
  std::cerr << ProgramName << ": " << message << "\nRun with --help for more information.\n";
  return ExitUsage;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Counts what went wrong and says it once on standard error where needed.
struct CRunStatus
{
  bool SomeInvalid = false;
  bool TerrainFailed = false;

  void Note(const CRecord& record)
  {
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
  CLI::App app{"Converts a location between Maidenhead locator, OS National Grid reference,\n"
               "decimal degrees and degrees-minutes-seconds; adds terrain height and, with\n"
               "--home, range and bearings. Reads the LOCATION arguments, or else one\n"
               "location per line of standard input.",
               ProgramName};
  std::string from = "auto";
  std::string homeText;
  std::string terrainDirectory = ".";
  std::string siteFile;
  bool imperial = false;
  bool json = false;
  int locatorLength = DefaultLocatorLength;
  int ngrDigits = DefaultNgrDigits;
  int places = DefaultPlaces;
  std::string fieldList;
  std::vector<std::string> locations;

  app.add_option("--from", from,
                 "Notation of the input: maidenhead, ngr, dec, dms or auto")
      ->check(CLI::IsMember({"auto", "maidenhead", "ngr", "dec", "dms"}))
      ->default_str("auto");
  app.add_option("--home", homeText, "Home location (read like the inputs): adds range and bearings");
  app.add_option("--terrain", terrainDirectory, "Folder of GTOPO30 tiles")
      ->check(CLI::ExistingDirectory)
      ->default_str(".");
  app.add_option("--sites", siteFile, "Converts every site of this site list file");
  app.add_flag("--imperial", imperial, "Height in feet and range in miles");
  app.add_flag("--json", json, "One JSON object per input");
  app.add_option("--locator-length", locatorLength, "Maidenhead locator length, even, 2 to 12")
      ->check(CLI::Range(2, 12))
      ->default_str("8");
  app.add_option("--ngr-digits", ngrDigits, "Grid reference digits, even, 2 to 10")
      ->check(CLI::Range(2, 10))
      ->default_str("6");
  app.add_option("--places", places, "Decimal places of the decimal-degree text")
      ->check(CLI::Range(1, FixedTextMaxDecimals))
      ->default_str("7");
  app.add_option("--fields", fieldList, "Comma list of the fields to print, in that order");
  app.set_version_flag("--version", std::string(ProgramName) + " " VORLANE_VERSION);
  app.add_option("location", locations, "Locations to convert (quote those with blanks)");

  try
  {
    app.parse(argc, argv);
  }
  catch (const CLI::ParseError& error)
  {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
      return app.exit(error); // --help, --version
    return UsageError(error.what());
  }

  if (locatorLength % 2 != 0)
    return UsageError("--locator-length must be even");
  if (ngrDigits % 2 != 0)
    return UsageError("--ngr-digits must be even");
  if (!siteFile.empty() && !locations.empty())
    return UsageError("--sites takes no LOCATION arguments");

  const bool sites = !siteFile.empty();
  const bool home = !homeText.empty();
  std::vector<EField> fields;
  std::string error;
  if (fieldList.empty())
    fields = DefaultFields(sites, home);
  else if (!ParseFieldList(fieldList, sites, home, fields, error))
    return UsageError(error);

  CConversionOptions options;
  options.From = *NotationFromName(from);
  options.LocatorLength = locatorLength;
  options.NgrDigits = ngrDigits;
  options.Places = places;
  options.Imperial = imperial;
  options.TerrainDirectory = terrainDirectory;
  CConversion conversion(options, fields);
  if (home && !conversion.SetHome(Trim(homeText), error))
    return UsageError("--home: " + error);

  if (sites && !std::ifstream(siteFile))
    return UsageError("cannot open site list " + siteFile);

  COutBuffer out(STDOUT_FILENO);
  CRecordWriter writer(out, fields, json);
  if (!json && isatty(STDOUT_FILENO))
    writer.WriteHeader();
  CRecord record;
  CRunStatus status;
  auto convertText = [&](std::string_view text) {
    conversion.Convert(text, record);
    writer.Write(record);
    status.Note(record);
  };

  if (sites)
  {
    const CSiteList siteList(siteFile);
    const int count = siteList.GetCount();
    if (count == 0)
    {
      std::cerr << ProgramName << ": no sites in " << siteFile << '\n';
      status.SomeInvalid = true;
    }
    for (int i = 0; i < count; ++i)
    {
      conversion.ConvertSite(siteList.GetPoint(i), record);
      writer.Write(record);
      status.Note(record);
    }
  }
  else if (!locations.empty())
  {
    for (const std::string& location : locations)
      convertText(Trim(location));
  }
  else
  {
    CLineInput input(STDIN_FILENO, [&out] { out.Flush(); });
    std::string_view line;
    bool cut = false;
    while (input.Next(line, cut) && !out.Failed())
    {
      const std::string_view text = Trim(line);
      if (text.empty())
        continue;
      if (cut)
      {
        record = CRecord();
        record.Input.assign(text);
        record.Error = "line longer than " + std::to_string(LineMaxBytes) + " bytes";
        record.Valid = false;
        for (std::string* t : {&record.Decimal, &record.Dms, &record.Maidenhead, &record.Ngr,
                               &record.Height, &record.Range})
          *t = "Invalid";
        writer.Write(record);
        status.Note(record);
        continue;
      }
      convertText(text);
    }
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
