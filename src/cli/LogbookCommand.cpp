/*
 * Carries out the logbook options. CheckLogbookCommand checks how they combine and sets
 * EarthModel, then RunLogbookCommand runs RunAdif or RunEdi depending on whether an ADIF file was
 * named. RunAdif streams the input block by block through CAdifFiller into a buffered output and
 * prints the filler's notes as they appear, up to NotesShown. RunEdi reads the whole log up to
 * just past EdiMaxBytes, scores it, and only then writes it. Both read through CInputFile and
 * write through COutputFile, which writes a temporary file beside the target and renames it into
 * place only in Commit, so an early return leaves the target as it was.
 */
#include "cli/LogbookCommand.h"

#include "cli/CommandLine.h"
#include "cli/LineInput.h"
#include "cli/Output.h"
#include "convert/Conversion.h"
#include "locator/FileReasons.h"
#include "logbook/AdifFiller.h"
#include "logbook/EdiScore.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Exit statuses: 0 when all is done, 1 for a failed run or for records left, skipped or invalid,
// and 2 for usage errors such as a --home that does not read or an input that does not open.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// Both the streamed ADIF and the accumulated EDI are read in 64 KiB blocks.
constexpr std::size_t ReadBlockBytes = 1 << 16;
// Once this many notes are printed, the rest are only counted and summed up in one line at the
// end.
constexpr int NotesShown = 20;
// The only two texts --earth accepts; CheckLogbookCommand compares against SphereName.
constexpr char EllipsoidName[] = "ellipsoid";
constexpr char SphereName[] = "sphere";

// Writes exactly decimals digits after the point, e.g. Fixed(123.45678, 3) gives "123.457". The
// result is empty when to_chars reports that the 64-byte buffer is too small.
std::string Fixed(double value, int decimals)
{
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// Reads a file block by block; a failure is kept as text.
class CInputFile
{
public:
  // Opened without waiting, so that a pipe with no writer reads as empty
  // rather than hanging; a folder is refused by name.
  explicit CInputFile(const std::string& path)
      : Fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
  {
    // Zeroed so that the mode test below reads as not a folder when fstat wrote nothing.
    struct stat info = {};
    if (Fd < 0)
      Error = std::strerror(errno);
    else if (fstat(Fd, &info) != 0 || S_ISDIR(info.st_mode))
      Error = S_ISDIR(info.st_mode) ? NotRegularFileReason(info.st_mode) : std::strerror(errno);
    else
    {
      // O_NONBLOCK only matters for open; it is cleared so that later reads from a pipe wait for
      // data instead of failing with EAGAIN.
      const int flags = fcntl(Fd, F_GETFL);
      if (flags == -1 || fcntl(Fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        Error = std::strerror(errno);
    }
    // Every failure in the constructor closes the descriptor, so Opened() is false exactly when
    // Error was set here.
    if (!Error.empty() && Fd >= 0)
    {
      close(Fd);
      Fd = -1;
    }
  }
  ~CInputFile()
  {
    if (Fd >= 0)
      close(Fd);
  }
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  // The next block into buffer; false at the end or on an error.
  bool Read(std::string& buffer, std::size_t most)
  {
    // The buffer is sized first so read writes straight into it; it is then shrunk to the bytes
    // that came.
    buffer.resize(most);
    for (;;)
    {
      const ssize_t n = read(Fd, buffer.data(), most);
      // A read interrupted by a signal is tried again rather than counted as an error.
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        Error = std::strerror(errno);
      // At end of file and on error alike, the buffer is left empty and false is returned; only an
      // error sets Error.
      buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      return n > 0;
    }
  }
  bool Opened() const { return Fd >= 0; }
  const std::string& GetError() const { return Error; }

private:
  int Fd;
  std::string Error;
};

// Standard output, or a file written under a temporary name beside it and
// renamed into place only when all of it is written: never half a file.
class COutputFile
{
public:
  // An empty path means standard output: there is no temporary file, Commit does nothing and the
  // destructor closes nothing.
  explicit COutputFile(const std::string& path) : Path(path)
  {
    if (path.empty())
    {
      Fd = STDOUT_FILENO;
      return;
    }
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // The hidden name lies in the target's own folder, e.g. out/log.adi gives out/.log.adi.XXXXXX,
    // so the final rename stays within one file system.
    Temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the six Xs in place, so Temporary ends up holding the real name that is
    // later renamed or unlinked.
    Fd = mkstemp(Temporary.data());
    if (Fd < 0)
    {
      Error = std::strerror(errno);
      Temporary.clear();
      return;
    }
    // As a plain create would make it, not mkstemp's owner-only mode.
    const mode_t mask = umask(0);
    // umask can only be read by setting it, so the value returned by umask(0) is put back at once.
    umask(mask);
    // With the common mask 022 this gives mode 0644.
    fchmod(Fd, 0666 & ~mask);
  }
  ~COutputFile()
  {
    // Temporary is non-empty only between a successful mkstemp and Commit, so a run that returns
    // early closes and deletes its partial file.
    if (!Temporary.empty())
    {
      close(Fd);
      unlink(Temporary.c_str());
    }
  }
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  int GetFd() const { return Fd; }
  const std::string& GetError() const { return Error; }
  std::string Name() const { return Path.empty() ? "standard output" : Path; }

  // After the last byte: the file into place. False with Error set when it fails.
  bool Commit()
  {
    // Standard output has nothing to sync or rename.
    if (Temporary.empty())
      return true;
    // The data is synced before the rename so the file that appears under Path is complete. The
    // chain stops at the first step that fails, and that step's errno is reported.
    const bool done = fsync(Fd) == 0 && close(Fd) == 0 && rename(Temporary.c_str(), Path.c_str()) == 0;
    if (!done)
    {
      Error = std::strerror(errno);
      // The temporary is removed, so the target keeps whatever it held before.
      unlink(Temporary.c_str());
    }
    // Cleared on success and on failure alike, so the destructor neither closes nor unlinks a
    // second time.
    Temporary.clear();
    return done;
  }

private:
  std::string Path;
  std::string Temporary;
  int Fd = -1;
  std::string Error;
};

// Works out the home point, opens the input and output, and feeds the file through the filler. The
// run fails with 1 if any contact was left or skipped or the header never ended.
int RunAdif(const CCommandLine& commandLine, std::ostream& err, const COstn15* grid)
{
  const CLogbookCommand& command = commandLine.Logbook;
  CAdifOptions options;
  options.Earth = command.EarthModel;
  // A locator means its square's centre here, as MY_GRIDSQUARE does.
  const std::optional<ELocatorFormat>& from = commandLine.Options.From;
  const std::string_view homeText = TrimLine(commandLine.HomeText);
  // A --home that reads as a Maidenhead locator, when --from allows it, becomes its square's
  // centre directly. Any other text goes through a CConversion so that it reads as a conversion
  // would read it, including an OSTN15 grid reference.
  if (!homeText.empty() && (!from || *from == LocatorFormatMaidenhead) &&
      ReadLocatorCentre(homeText, options.Home))
    options.HasHome = true;
  else if (!homeText.empty())
  {
    // This conversion is only used to read the home text with the same options and grid.
    CConversion conversion(commandLine.Options, {}, grid);
    std::string error;
    if (!conversion.SetHome(homeText, error))
    {
      err << ProgramName << ": --home: " << error << '\n';
      return ExitUsage;
    }
    options.HasHome = true;
    options.Home = {conversion.GetHome().GetLatitude(), conversion.GetHome().GetLongitude()};
  }
  // An input that does not open is a usage error (2), while an output that cannot be created is a
  // failure (1).
  CInputFile input(command.AdifFile);
  if (!input.Opened())
  {
    err << ProgramName << ": cannot open " << command.AdifFile << ": " << input.GetError() << '\n';
    return ExitUsage;
  }
  COutputFile output(command.OutputFile);
  if (output.GetFd() < 0)
  {
    err << ProgramName << ": cannot write " << command.OutputFile << ": " << output.GetError() << '\n';
    return ExitFailed;
  }

  CAdifFiller filler(options);
  COutBuffer out(output.GetFd());
  std::string block;
  std::string done;
  int shown = 0;
  std::int64_t notShown = 0;
  // Prints the notes the filler has gathered since the last call, counting across the whole run. A
  // note past NotesShown is only counted, and a Record of 0 marks a note about the file rather
  // than about one record.
  auto report = [&] {
    for (const CAdifNote& note : filler.TakeNotes())
    {
      if (shown++ >= NotesShown)
      {
        ++notShown;
        continue;
      }
      err << ProgramName << ": " << command.AdifFile;
      if (note.Record > 0)
        err << ": record " << note.Record << (note.Skipped ? " skipped: " : " left: ");
      else
        err << ": ";
      err << note.Why << '\n';
    }
  };
  // Reading stops once the output fails, so no more input is converted for nothing. The filler
  // appends its output to done, which is cleared after each append.
  while (input.Read(block, ReadBlockBytes) && !out.Failed())
  {
    filler.Feed(block, done);
    out.Append(done);
    done.clear();
    report();
  }
  // Finish hands over whatever the filler was still holding when the input ended.
  filler.Finish(done);
  out.Append(done);
  out.Flush();
  report();
  if (notShown > 0)
    err << ProgramName << ": " << notShown << " more records left or skipped\n";
  // A read error returns before Commit, so a truncated input never replaces the output file; the
  // destructor deletes the temporary.
  if (!input.GetError().empty())
  {
    err << ProgramName << ": error reading " << command.AdifFile << ": " << input.GetError() << '\n';
    return ExitFailed;
  }
  // Commit is skipped when a buffered write has already failed; any error text from Commit is
  // added to the message.
  if (out.Failed() || !output.Commit())
  {
    err << ProgramName << ": error writing " << output.Name()
        << (output.GetError().empty() ? "" : ": " + output.GetError()) << '\n';
    return ExitFailed;
  }

  const CAdifSummary& summary = filler.Summary();
  err << ProgramName << ": " << summary.Contacts << " contacts: " << summary.Filled << " filled, "
      << summary.Left << " left, " << summary.Skipped << " skipped";
  if (summary.HasLongest)
    err << "; longest " << Fixed(summary.LongestKm, 3) << " km, record " << summary.LongestRecord
        << (summary.LongestCall.empty() ? "" : " (" + summary.LongestCall + ")");
  err << '\n';
  // The summary is printed even when the status is 1, so the counts explain the failure.
  return summary.Left > 0 || summary.Skipped > 0 || summary.HeaderUnended ? ExitFailed : ExitDone;
}

// Reads the whole contest log, scores it, writes the scored log, and then reports the notes and
// totals. The run fails only when records are invalid or the file cannot be read or written.
int RunEdi(const CCommandLine& commandLine, std::ostream& err)
{
  const CLogbookCommand& command = commandLine.Logbook;
  CInputFile input(command.EdiFile);
  if (!input.Opened())
  {
    err << ProgramName << ": cannot open " << command.EdiFile << ": " << input.GetError() << '\n';
    return ExitUsage;
  }
  // Read to one byte past the bound, so that a larger file is told apart.
  std::string log;
  std::string block;
  // The loop stops as soon as log exceeds EdiMaxBytes, so at most one block beyond the bound is
  // held in memory.
  while (log.size() <= EdiMaxBytes && input.Read(block, ReadBlockBytes))
    log += block;
  if (!input.GetError().empty())
  {
    err << ProgramName << ": error reading " << command.EdiFile << ": " << input.GetError() << '\n';
    return ExitFailed;
  }
  std::string scored;
  CEdiScore score;
  std::string why;
  // Scoring comes before the output file is created, so a log that does not score leaves no output
  // file at all.
  if (!ScoreEdiLog(log, scored, score, why))
  {
    err << ProgramName << ": " << command.EdiFile << ": " << why << '\n';
    return ExitFailed;
  }
  COutputFile output(command.OutputFile);
  if (output.GetFd() < 0)
  {
    err << ProgramName << ": cannot write " << command.OutputFile << ": " << output.GetError() << '\n';
    return ExitFailed;
  }
  {
    COutBuffer out(output.GetFd());
    out.Append(scored);
    out.Flush();
    if (out.Failed() || !output.Commit())
    {
      err << ProgramName << ": error writing " << output.Name()
          << (output.GetError().empty() ? "" : ": " + output.GetError()) << '\n';
      return ExitFailed;
    }
  }
  // The notes and summary are printed only after the scored log is safely in place.
  for (const CEdiNote& note : score.Notes)
    err << ProgramName << ": " << command.EdiFile << ": line " << note.Line << ": " << note.Why
        << ", 0 points\n";
  if (score.NotesLeftOff > 0)
    err << ProgramName << ": " << score.NotesLeftOff << " more invalid QSO records\n";
  err << ProgramName << ": claimed QSO points " << score.Points << " (" << score.Records
      << " QSOs: " << score.Valid << " valid, " << score.Duplicates << " duplicates, "
      << score.Invalid << " invalid)";
  if (score.HasLongest)
    err << "; ODX " << score.LongestCall << " " << score.LongestLocator << " " << score.LongestKm
        << " km";
  err << '\n';
  // Duplicates count no points but do not fail the run; only invalid records do.
  return score.Invalid > 0 ? ExitFailed : ExitDone;
}
} // namespace

void AddLogbookOptions(CLI::App& app, CLogbookCommand& logbook)
{
  app.add_option("--adif", logbook.AdifFile,
                 "Fills DISTANCE (km) and ANT_AZ (degrees) into every contact of an ADIF\n"
                 "logbook (.adi); the own end from MY_LAT/MY_LON, MY_GRIDSQUARE or --home,\n"
                 "the other from LAT/LON or GRIDSQUARE; ANT_PATH L takes the long way");
  app.add_option("--edi", logbook.EdiFile,
                 "Scores a REG1TEST (EDI) contest log by the IARU Region 1 VHF rule from\n"
                 "its PWWLo: QSO points, duplicates, CQSOs, CQSOP and CODXC");
  app.add_option("--output", logbook.OutputFile,
                 "With --adif or --edi: writes the log to this file (never the input)\n"
                 "instead of standard output");
  // default_str only sets the text shown in help, so Earth stays empty when the option is not
  // given, and CheckLogbookCommand can tell that --earth was not asked for.
  app.add_option("--earth", logbook.Earth,
                 "With --adif: ellipsoid (the WGS84 geodesic) or sphere (the range of the\n"
                 "window)")
      ->check(CLI::IsMember({std::string(EllipsoidName), std::string(SphereName)}))
      ->default_str(EllipsoidName);
}

bool LogbookRequested(const CCommandLine& commandLine)
{
  return !commandLine.Logbook.AdifFile.empty() || !commandLine.Logbook.EdiFile.empty();
}

std::string CheckLogbookCommand(CCommandLine& commandLine)
{
  CLogbookCommand& logbook = commandLine.Logbook;
  const bool adif = !logbook.AdifFile.empty();
  const bool edi = !logbook.EdiFile.empty();
  // With neither log named, a stray --output or --earth is an error; otherwise there is nothing to
  // check.
  if (!adif && !edi)
    return !logbook.OutputFile.empty() || !logbook.Earth.empty()
               ? "--output and --earth go with --adif (or --output with --edi)"
               : "";
  const std::string option = adif ? "--adif" : "--edi";
  if (adif && edi)
    return "--adif and --edi do not go together";
  // Options for the conversion and the other commands are refused rather than silently ignored.
  if (!commandLine.SiteFile.empty() || !commandLine.Locations.empty())
    return option + " takes no LOCATION arguments and no --sites";
  if (!commandLine.Rotator.Address.empty() || !commandLine.Profile.To.empty())
    return option + " does not go with --rotator or --profile";
  if (edi && !commandLine.HomeText.empty())
    return "--edi takes the own locator from the log's PWWLo, not from --home";
  if (edi && !logbook.Earth.empty())
    return "--earth goes with --adif: the contest rule fixes its own earth";
  // IsMember has already limited the text to the two names, so anything other than sphere,
  // including empty, means the ellipsoid.
  logbook.EarthModel = logbook.Earth == SphereName ? EEarthModel::Sphere : EEarthModel::Ellipsoid;
  if (!logbook.OutputFile.empty())
  {
    std::error_code ignored;
    // equivalent compares the files on disk, so another path to the input is caught too. A missing
    // output file gives false into ignored, which lets a new file be created.
    if (std::filesystem::equivalent(adif ? logbook.AdifFile : logbook.EdiFile, logbook.OutputFile,
                                    ignored))
      return "--output names the input file; write to another file";
  }
  return "";
}

int RunLogbookCommand(const CCommandLine& commandLine, std::ostream& err, const COstn15* grid)
{
  // The ADIF file decides which run is used; the check has already refused both together.
  return commandLine.Logbook.AdifFile.empty() ? RunEdi(commandLine, err)
                                              : RunAdif(commandLine, err, grid);
}
