// End to end: the built vorlane-cli as a user's script runs it.
#include "CliRun.h"
#include "datum/Ostn15.h"
#include "locator/DataFiles.h"
#include "support/CsvRows.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace CliRun;

// Each argument after the options is one input, and each gives one line of output. Status 0 needs
// every input to be valid.
TEST(CliCommandLine, ExitStatusAndOneLinePerInput)
{
  const CRun good = RunCli("--fields input,valid 'IO91WM' '51.5 N 1.25 W'");
  EXPECT_EQ(good.Status, 0);
  EXPECT_EQ(good.Out, "IO91WM\ttrue\n51.5 N 1.25 W\ttrue\n");
  EXPECT_EQ(good.Err, "");

  // Invalid lines are reported in place and the rest still converted.
  const CRun mixed = RunCli("--fields input,valid,maidenhead", "IO91WM\n\n  nowhere  \r\n51.5 N 1.25 W\r\n");
  EXPECT_EQ(mixed.Status, 1);
  // Maidenhead output is eight characters, so the six-character input comes back lengthened.
  EXPECT_EQ(mixed.Out, "IO91WM\ttrue\tIO91WM55\nnowhere\tfalse\tInvalid\n51.5 N 1.25 W\ttrue\tIO91JM00\n");
}

TEST(CliCommandLine, UsageErrorsExitTwoWithAMessage)
{
  // Each case is a bad value, an unknown field or option, or a clash such as a site list given
  // alongside an input.
  for (const char* arguments :
       {"--from bogus x", "--locator-length 7 x", "--locator-length 14 x", "--ngr-digits 3 x",
        "--places 0 x", "--fields range x", "--fields name x", "--fields easting,oops x",
        "--sites sites.dat IO91WM", "--sites no-such-file.dat", "--home nowhere x",
        "--home NN12 x", "--terrain /no/such/folder x", "--datum osgb x", "--no-such-option"})
  {
    SCOPED_TRACE(arguments);
    const CRun run = RunCli(arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // Each message has to name the program.
    EXPECT_NE(run.Err.find("vorlane-cli"), std::string::npos) << run.Err;
  }
}

TEST(CliCommandLine, HelpAndVersion)
{
  const CRun help = RunCli("--help");
  EXPECT_EQ(help.Status, 0);
  // The help text has to name every option these tests use.
  for (const char* option : {"--from", "--home", "--terrain", "--sites", "--imperial", "--json",
                             "--locator-length", "--ngr-digits", "--places", "--fields", "--datum"})
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  const CRun version = RunCli("--version");
  EXPECT_EQ(version.Status, 0);
  // rfind at position 0 tests a prefix only, so any version text may follow.
  EXPECT_EQ(version.Out.rfind("vorlane-cli ", 0), 0u) << version.Out;
}

// The advice on standard output works when typed back as given.
TEST(CliCommandLine, AdvisedFromWorksWhenFollowed)
{
  // Without --from, the spaced reference is refused and the advice appears on standard output in
  // the error field. The second run types that advice back.
  const CRun refused = RunCli("--fields input,valid,error 'SG 161 919'");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Out.find("read it with --from ngr"), std::string::npos) << refused.Out;
  const CRun followed = RunCli("--from ngr --fields input,valid,ngr 'SG 161 919'");
  EXPECT_EQ(followed.Status, 0) << followed.Out;
  // The reference is echoed with its spaces removed in the ngr field.
  EXPECT_EQ(followed.Out, "SG 161 919\ttrue\tSG161919\n");
}

// Text that cannot be written is a failure, as for conversions.
TEST(CliCommandLine, FullDiskExitsOne)
{
  for (const char* arguments : {"--help", "--version", "IO91WM"})
  {
    SCOPED_TRACE(arguments);
    // /dev/full fails every write. The redirection goes in the argument text, which RunCli hands
    // to the shell before its own redirections.
    const CRun run = RunCli(std::string(arguments) + " > /dev/full");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "vorlane-cli: error writing standard output\n");
  }
}

TEST(CliCommandLine, JsonWithHomeTerrainAndImperial)
{
  // RunCli runs in DataDir, so "--terrain ." finds the demo tile there. 508 m / 0.3048 = 1666.7,
  // printed as "1667 ft", while height_m stays in metres. The range from Home to itself is 0.
  const CRun run = RunCli("--json --imperial --terrain . --home '49.5 N 123.5 W' "
                       "--fields input,height_m,height,range_km,range,bearing_deg "
                       "'49.5 -123.5' '95 N 0 E'");
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "{\"input\":\"49.5 -123.5\",\"height_m\":508,\"height\":\"1667 ft\","
                      "\"range_km\":0,\"range\":\"0.0 miles\",\"bearing_deg\":0}");
  // Latitude 95 is invalid: numeric fields become JSON null, text fields "Invalid", and the status
  // becomes 1.
  EXPECT_EQ(lines[1], "{\"input\":\"95 N 0 E\",\"height_m\":null,\"height\":\"Invalid\","
                      "\"range_km\":null,\"range\":\"Invalid\",\"bearing_deg\":null}");
}

TEST(CliCommandLine, SitesInFileOrderWithNames)
{
  // With --sites and no inputs, each site gives one line in the order of the file.
  const CRun run = RunCli("--sites sites.dat --fields name,valid");
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Ben Nevis summit\ttrue");
  EXPECT_EQ(lines[1], "Snowdon (Yr Wyddfa) summit\ttrue");
}

// A byte-order mark that an editor put before the first line changes nothing,
// whether the lines come on standard input or in a site list.
TEST(CliCommandLine, ByteOrderMarkBeforeTheFirstLineChangesNothing)
{
  // The UTF-8 byte-order mark.
  const std::string mark = "\xEF\xBB\xBF";
  // Covers LF endings, CRLF with an unended last line, a leading blank line, and JSON output with
  // Home.
  const struct
  {
    const char* Arguments;
    const char* Input;
  } lines[] = {
      {"--fields input,valid,maidenhead", "IO91WM\n51.5 N 1.25 W\n"},
      {"--fields input,valid,maidenhead", "51.5 N 1.25 W\r\nIO91WM"},
      {"--fields input,valid,maidenhead", "\n  IO91WM\n"},
      {"--json --home IO91WM", "52.5 N 1 E\n"},
  };
  for (const auto& c : lines)
  {
    SCOPED_TRACE(c.Input);
    // Each input is run plain and then with the mark in front, and status, stdout and stderr must
    // match exactly.
    const CRun plain = RunCli(c.Arguments, c.Input);
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    const CRun marked = RunCli(c.Arguments, mark + c.Input);
    EXPECT_EQ(marked.Status, plain.Status);
    EXPECT_EQ(marked.Out, plain.Out);
    EXPECT_EQ(marked.Err, plain.Err);
  }

  // Only the start of the input: the mark on a later line stays and spoils it.
  const CRun second = RunCli("--fields valid", "IO91WM\n" + mark + "IO91WM\n");
  EXPECT_EQ(second.Status, 1);
  EXPECT_EQ(second.Out, "true\nfalse\n");

  const CScratchFolder folder("vorlane-cli-sites");
  // Three site lists: LF, CRLF, and one whose first line is a remark, so the mark can also come
  // before a remark rather than a section.
  for (const std::string sites : {"[First]\ndec=51.5 N 1.0 W\n[Second]\nloc=IO91WM\n",
                                  "[Mast]\r\nngr=TQ3080\r\n", "; remark\n[Only]\ndeg=52 N 2 E\n"})
  {
    SCOPED_TRACE(sites);
    const std::string arguments = " --fields name,valid,maidenhead";
    // folder.Write returns the written path, which is then passed as the --sites argument.
    const CRun plain = RunCli("--sites " + folder.Write("plain.dat", sites) + arguments);
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    const CRun marked = RunCli("--sites " + folder.Write("marked.dat", mark + sites) + arguments);
    EXPECT_EQ(marked.Status, plain.Status);
    EXPECT_EQ(marked.Out, plain.Out);
    EXPECT_EQ(marked.Err, plain.Err);
  }
}

// Each answer comes out as soon as its line is in, not when the input ends.
TEST(CliCommandLine, AnswersStreamLineByLine)
{
  // toChild becomes the tool's standard input and fromChild its standard output. The test keeps
  // the write end of the first and the read end of the second.
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // In the child: wire the pipes to stdin and stdout, drop the parent's ends, then exec.
  // _exit(127) is reached only if execl fails, and it skips exit handlers in the forked copy of
  // the test.
  if (pid == 0)
  {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    execl(Cli.c_str(), Cli.c_str(), "--fields", "maidenhead", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Both processes have dropped toChild's write end except the parent's copy, so the later close
  // of toChild[1] is what ends the tool's input.
  close(toChild[0]);
  close(fromChild[1]);
  for (const std::string& input : {std::string("51.5 N 1.25 W\n"), std::string("IO91WM\n")})
  {
    ASSERT_EQ(write(toChild[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Waits up to 10000 ms for output while stdin is still open; a tool that buffers until end of
    // input would time out here.
    pollfd ready{fromChild[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10000), 1) << "no answer while the input is still open";
    char answer[64] = {};
    // A single read is compared, so each answer line has to arrive in one piece. Reading at most
    // 63 bytes leaves the zeroed buffer terminated.
    ASSERT_GT(read(fromChild[0], answer, sizeof answer - 1), 0);
    EXPECT_EQ(std::string(answer), input == "IO91WM\n" ? "IO91WM55\n" : "IO91JM00\n");
  }
  // Closing stdin ends the input; the tool must then exit normally with status 0.
  close(toChild[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fromChild[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
// --datum ostn15 ------------------------------------------------------------

const std::string Ostn15TestFiles = VORLANE_OSTN15_TEST_DIR;

std::vector<std::vector<std::string>> OsRows(const std::string& name)
{
  return ReadCsvRows(Ostn15TestFiles + "/" + name);
}

// getline yields nothing after a trailing separator, so "a\t" gives one field and an empty line
// gives none.
std::vector<std::string> Split(const std::string& line, char separator)
{
  std::vector<std::string> fields;
  std::istringstream split(line);
  for (std::string field; std::getline(split, field, separator);)
    fields.push_back(field);
  return fields;
}

// from_chars leaves value at 0.0 when the text is not a number, so a bad field reads as 0.
double Number(const std::string& text)
{
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The Ordnance Survey's test points, ETRS89 in: whole metres within half a metre
// (plus the unit's 1 cm) of their OSTN15 figures, every one through OSTN15, in
// text and JSON alike; the Helmert default gives other metres.
TEST(CliDatum, OrdnanceSurveyPointsThroughOstn15)
{
  // Rows pair up by index. Input columns 1 and 2 are joined with ", " as a decimal pair; output
  // columns 1 and 2 are the expected easting and northing.
  const auto inputs = OsRows("OSTN15_OSGM15_TestInput_ETRStoOSGB.txt");
  const auto outputs = OsRows("OSTN15_OSGM15_TestOutput_ETRStoOSGB.txt");
  ASSERT_EQ(inputs.size(), 40u);
  ASSERT_EQ(outputs.size(), inputs.size());
  std::string points;
  for (const auto& row : inputs)
    points += row[1] + ", " + row[2] + "\n";

  const CRun text = RunCli("--datum ostn15 --fields easting,northing,datum", points);
  const CRun json = RunCli("--datum ostn15 --json --fields easting,northing,datum", points);
  const CRun helmert = RunCli("--fields easting,northing,datum", points);
  ASSERT_EQ(text.Status, 0) << text.Err;
  ASSERT_EQ(json.Status, 0) << json.Err;
  ASSERT_EQ(helmert.Status, 0) << helmert.Err;
  const auto textLines = Lines(text.Out);
  const auto jsonLines = Lines(json.Out);
  const auto helmertLines = Lines(helmert.Out);
  ASSERT_EQ(textLines.size(), inputs.size());
  ASSERT_EQ(jsonLines.size(), inputs.size());
  ASSERT_EQ(helmertLines.size(), inputs.size());
  int differFromHelmert = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i)
  {
    SCOPED_TRACE(inputs[i][0]);
    const auto fields = Split(textLines[i], '\t');
    ASSERT_EQ(fields.size(), 3u) << textLines[i];
    // 0.51 allows the 0.5 m of rounding to whole metres plus 1 cm.
    EXPECT_LE(std::fabs(Number(fields[0]) - Number(outputs[i][1])), 0.51);
    EXPECT_LE(std::fabs(Number(fields[1]) - Number(outputs[i][2])), 0.51);
    EXPECT_EQ(fields[2], "ostn15");
    // The JSON numbers must be the very same text as the tab-separated ones.
    EXPECT_EQ(jsonLines[i], "{\"easting\":" + fields[0] + ",\"northing\":" + fields[1] +
                                ",\"datum\":\"ostn15\"}");
    // Counts the points where the Helmert line differs. At least 35 of the 40 must differ, which
    // shows the OSTN15 run did not simply use Helmert.
    if (helmertLines[i] != fields[0] + "\t" + fields[1] + "\thelmert")
      ++differFromHelmert;
  }
  // The Helmert shift is off by metres nearly everywhere.
  EXPECT_GE(differFromHelmert, 35);
}

// A grid reference is read through OSTN15: the position is the unit's own
// reading, and written back it gives the same reference.
TEST(CliDatum, GridReferencesReadThroughOstn15)
{
  // The grid is loaded here directly to get the expected reading of each reference independently
  // of the tool.
  const COstn15 grid({DataDir + "/" + Ostn15GridFileName});
  ASSERT_TRUE(grid.IsAvailable()) << grid.GetError();
  const std::vector<std::string> references = {"SV9149211318", "TQ3889077320", "HU3972038728",
                                                "NF0958799449", "SU4587"};
  std::string input;
  for (const std::string& reference : references)
    input += reference + "\n";
  const CRun run = RunCli("--datum ostn15 --ngr-digits 10 --json --fields input,latitude,longitude,ngr,datum",
                          input);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), references.size());
  for (std::size_t i = 0; i < references.size(); ++i)
  {
    SCOPED_TRACE(references[i]);
    const CGeoPosition read = grid.ReadGridReference(references[i]);
    ASSERT_TRUE(read.Valid);
    ASSERT_EQ(read.Datum, EDatum::Ostn15);
    // to_chars without a format writes the shortest text that reads back to the same double, so
    // the tool must print latitude and longitude in that same form.
    std::string latitude(32, '\0');
    latitude.resize(static_cast<std::size_t>(
        std::to_chars(latitude.data(), latitude.data() + latitude.size(), read.Latitude).ptr -
        latitude.data()));
    std::string longitude(32, '\0');
    longitude.resize(static_cast<std::size_t>(
        std::to_chars(longitude.data(), longitude.data() + longitude.size(), read.Longitude).ptr -
        longitude.data()));
    // The 12-character references come back unchanged with --ngr-digits 10. SU4587 comes back as
    // SU4500087000, each of its two-digit halves padded with zeros.
    const std::string tenDigits = references[i].size() == 12 ? references[i] : "SU4500087000";
    EXPECT_EQ(lines[i], "{\"input\":\"" + references[i] + "\",\"latitude\":" + latitude +
                            ",\"longitude\":" + longitude + ",\"ngr\":\"" + tenDigits +
                            "\",\"datum\":\"ostn15\"}");
  }
  // The Helmert reading of the same text is another position.
  const CRun helmert = RunCli("--fields latitude,longitude TQ3889077320");
  const CRun ostn15 = RunCli("--datum ostn15 --fields latitude,longitude TQ3889077320");
  EXPECT_NE(helmert.Out, ostn15.Out);
  // Home given as a grid reference is read the same way: it is Home given
  // as the decimal text of the OSTN15 reading.
  const std::string decimal = Lines(RunCli("--datum ostn15 --fields decimal TQ3889077320").Out).at(0);
  const CRun byReference = RunCli("--datum ostn15 --home TQ3889077320 --fields range_km,bearing_deg SU4587");
  const CRun byDecimal = RunCli("--datum ostn15 --home '" + decimal + "' --fields range_km,bearing_deg SU4587");
  const CRun byHelmert = RunCli("--home TQ3889077320 --fields range_km,bearing_deg SU4587");
  EXPECT_EQ(byReference.Status, 0) << byReference.Err;
  EXPECT_EQ(byReference.Out, byDecimal.Out);
  EXPECT_NE(byReference.Out, byHelmert.Out);
}

// Beyond the grid file's cover (but on the National Grid) every grid field is
// the Helmert one, flagged so; off the National Grid the datum is helmert too.
TEST(CliDatum, FallbackOutsideTheGridIsFlaggedHelmert)
{
  // Per the comment above, all three points are beyond the grid's cover. Each OSTN15 line must
  // equal the Helmert line with "\thelmert" appended.
  const std::string points = "61.3, -1.0\n52.0, 2.1\n60.5, -9.05\n";
  const CRun ostn15 = RunCli("--datum ostn15 --fields ngr,easting,northing,datum", points);
  const CRun helmert = RunCli("--fields ngr,easting,northing", points);
  ASSERT_EQ(ostn15.Status, 0) << ostn15.Err;
  const auto ostn15Lines = Lines(ostn15.Out);
  const auto helmertLines = Lines(helmert.Out);
  ASSERT_EQ(ostn15Lines.size(), 3u);
  ASSERT_EQ(helmertLines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(ostn15Lines[i], helmertLines[i] + "\thelmert");

  // "40 N 3 W" is valid but off the National Grid, so ngr is "Invalid" and the datum "helmert".
  // "nowhere" is invalid, so its datum is null, and it makes the status 1.
  const CRun json = RunCli("--datum ostn15 --json --fields input,ngr,datum '61.3, -1.0' '40 N 3 W' nowhere");
  EXPECT_EQ(json.Status, 1);
  EXPECT_EQ(json.Out, "{\"input\":\"61.3, -1.0\",\"ngr\":\"" + Split(helmertLines[0], '\t')[0] +
                          "\",\"datum\":\"helmert\"}\n"
                          "{\"input\":\"40 N 3 W\",\"ngr\":\"Invalid\",\"datum\":\"helmert\"}\n"
                          "{\"input\":\"nowhere\",\"ngr\":\"Invalid\",\"datum\":null}\n");
}

// The Helmert default prints what it always has: no datum column unless asked.
TEST(CliDatum, DefaultFieldsShowTheDatumOnlyWithOstn15)
{
  const CRun plain = RunCli("'51.5 N 1.25 W'");
  const CRun helmert = RunCli("--datum helmert '51.5 N 1.25 W'");
  const CRun ostn15 = RunCli("--datum ostn15 '51.5 N 1.25 W'");
  EXPECT_EQ(plain.Out, helmert.Out);
  EXPECT_EQ(plain.Out.find("helmert"), std::string::npos) << plain.Out;
  const auto columns = Split(Lines(ostn15.Out).at(0), '\t');
  const auto plainColumns = Split(Lines(plain.Out).at(0), '\t');
  // With OSTN15 the default output gains exactly one column, the datum.
  EXPECT_EQ(columns.size(), plainColumns.size() + 1);
  EXPECT_NE(std::find(columns.begin(), columns.end(), "ostn15"), columns.end()) << ostn15.Out;
}

// Without a usable grid, --datum ostn15 is a usage error naming every path
// tried: the working folder, the program's own folder, the installed one.
TEST(CliDatum, MissingOrDamagedGridExitsTwoNamingThePaths)
{
  const CScratchFolder folder("vorlane-nogrid");
  const std::string installed = InstalledDataDirectory(folder.Dir()) + "/" + Ostn15GridFileName;
  // If a grid is installed, the tool would find it, so there would be no missing grid to test.
  if (std::filesystem::exists(installed))
    GTEST_SKIP() << "a grid is installed at " << installed;
  const std::string program = folder.Path("vorlane-cli");
  // The copied program runs in its own folder, so the working folder and the program's folder are
  // the same scratch folder; that is why only two paths are checked.
  std::filesystem::copy_file(Cli, program);
  const std::string gridHere = folder.Path(Ostn15GridFileName);

  const CRun missing = RunCli("--datum ostn15 '51.5 N 1.25 W'", "", folder.Dir(), program);
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Out, "");
  for (const std::string& path : {gridHere + " (not found)", installed + " (not found)"})
    EXPECT_NE(missing.Err.find(path), std::string::npos) << path << "\n" << missing.Err;
  // Helmert needs no grid.
  EXPECT_EQ(RunCli("--fields valid '51.5 N 1.25 W'", "", folder.Dir(), program).Out, "true\n");

  const std::string whole = ReadFile(DataDir + "/" + Ostn15GridFileName);
  // A guard that the sample grid read here is a full file and not a placeholder.
  ASSERT_GT(whole.size(), 1000000u);
  const struct
  {
    std::string Bytes;
    const char* Why;
  } damaged[] = {
      {whole.substr(0, whole.size() / 2), "truncated"},
      {std::string(whole.size(), '\x5A'), "not a TIFF at all"},
  };
  for (const auto& d : damaged)
  {
    SCOPED_TRACE(d.Why);
    folder.Write(Ostn15GridFileName, d.Bytes);
    const CRun run = RunCli("--datum ostn15 '51.5 N 1.25 W'", "", folder.Dir(), program);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("--datum ostn15: The OSTN15 grid"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(gridHere + " ("), std::string::npos) << run.Err;
    // The path must be named with a reason, and that reason must not be "not found", since a file
    // is there.
    EXPECT_EQ(run.Err.find(gridHere + " (not found)"), std::string::npos) << run.Err;
  }
}

// Run in a folder whose name holds a quote and a blank, with the grid there
// the only one: a good grid is read, a damaged one is one line on stderr.
TEST(CliDatum, GridInAFolderWithQuotesAndOneLineForADamagedOne)
{
  const CScratchFolder folder("vorlane-quoted");
  const std::string installed = InstalledDataDirectory(folder.Dir()) + "/" + Ostn15GridFileName;
  if (std::filesystem::exists(installed))
    GTEST_SKIP() << "a grid is installed at " << installed;
  const std::string program = folder.Path("vorlane-cli");
  std::filesystem::copy_file(Cli, program);
  // The folder name holds double quotes and a blank. RunCli puts the folder in single quotes, so
  // the double quotes reach the shell as they are.
  const std::string work = folder.Path("a \"quoted\" folder");
  std::filesystem::create_directory(work);
  const std::string whole = ReadFile(DataDir + "/" + Ostn15GridFileName);
  ASSERT_GT(whole.size(), 1000000u);
  const std::string gridHere = work + "/" + Ostn15GridFileName;

  folder.Write("a \"quoted\" folder/" + std::string(Ostn15GridFileName), whole);
  const CRun good = RunCli("--datum ostn15 --fields datum TQ388773", "", work, program);
  EXPECT_EQ(good.Status, 0) << good.Err;
  EXPECT_EQ(good.Out, "ostn15\n");
  EXPECT_EQ(good.Err, "");

  folder.Write("a \"quoted\" folder/" + std::string(Ostn15GridFileName), whole.substr(0, whole.size() / 2));
  const CRun damaged = RunCli("--datum ostn15 TQ388773", "", work, program);
  EXPECT_EQ(damaged.Status, 2);
  // A damaged grid must give exactly one line on stderr. substr(0, 1000) keeps the failure message
  // short.
  EXPECT_EQ(Lines(damaged.Err).size(), 1u) << damaged.Err.substr(0, 1000);
  EXPECT_NE(damaged.Err.find(gridHere + " (no shift readable"), std::string::npos) << damaged.Err.substr(0, 1000);
}
} // namespace

// The world's grids and the ellipsoid: named fields only, read by shape or by
// --from. Figures: GeoConvert, cs2cs and GeodSolve.
TEST(CliCommandLine, WorldGridsAndTheEllipsoid)
{
  // Without --from, "O 15900 34671" is read as an Irish Grid reference by its shape. The London
  // point lies off the Irish Grid, so irish_grid is "Invalid" and the ITM numbers are null.
  const CRun run = RunCli("--json --fields input,utm,mgrs,irish_grid,itm_easting,itm_northing "
                          "'O 15900 34671' '51.5074 N 0.1278 W'");
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "{\"input\":\"O 15900 34671\",\"utm\":\"29N 682353 5914683\","
                      "\"mgrs\":\"29UPV8235214683\",\"irish_grid\":\"O 159 346\","
                      "\"itm_easting\":715826,\"itm_northing\":734698}");
  EXPECT_EQ(lines[1], "{\"input\":\"51.5074 N 0.1278 W\",\"utm\":\"30N 699316 5710164\","
                      "\"mgrs\":\"30UXC9931610163\",\"irish_grid\":\"Invalid\","
                      "\"itm_easting\":null,\"itm_northing\":null}");

  const CRun ranged = RunCli("--home '54.5973 N 5.9301 W' --fields "
                             "range_ellipsoid_km,bearing_ellipsoid_deg,back_bearing_ellipsoid_deg "
                             "'53.3498 N 6.2603 W'");
  EXPECT_EQ(ranged.Status, 0) << ranged.Err;
  ASSERT_EQ(Lines(ranged.Out).size(), 1u);
  double range = 0.0;
  double bearing = 0.0;
  double back = 0.0;
  ASSERT_EQ(std::sscanf(ranged.Out.c_str(), "%lf\t%lf\t%lf", &range, &bearing, &back), 3);
  EXPECT_NEAR(range, 140.532221003761, 1e-9);
  // The expected bearing is 360 - 170.99723546855822 = 189.00276453144178, so a negative azimuth
  // must be printed in the 0 to 360 range.
  EXPECT_NEAR(bearing, 360 - 170.99723546855822, 1e-9);
  EXPECT_NEAR(back, 8.73570064023092, 1e-9);

  // --from forces one notation: "TQ 388 773" is refused as Irish, while "O 15 34" is accepted and
  // gives an empty error field, hence "true\t".
  const CRun from = RunCli("--from irish --fields valid,error 'TQ 388 773' 'O 15 34'");
  EXPECT_EQ(from.Status, 1);
  const std::vector<std::string> fromLines = Lines(from.Out);
  ASSERT_EQ(fromLines.size(), 2u);
  EXPECT_EQ(fromLines[0].rfind("false\tnot an Irish Grid reference", 0), 0u) << fromLines[0];
  EXPECT_EQ(fromLines[1], "true\t");
  // Each notation refuses the other's text: an MGRS text under --from utm, and a UTM text under
  // --from mgrs.
  const CRun utm = RunCli("--from utm --fields valid,error '30UXC9931610163' '30N 699316 5710164'");
  ASSERT_EQ(Lines(utm.Out).size(), 2u);
  EXPECT_EQ(Lines(utm.Out)[0].rfind("false\tnot a UTM reference", 0), 0u) << utm.Out;
  const CRun mgrs = RunCli("--from mgrs --fields valid,error '30N 699316 5710164' 30UXC9931610163");
  ASSERT_EQ(Lines(mgrs.Out).size(), 2u);
  EXPECT_EQ(Lines(mgrs.Out)[0].rfind("false\tnot an MGRS reference", 0), 0u) << mgrs.Out;
  EXPECT_EQ(Lines(mgrs.Out)[1], "true\t");
}
