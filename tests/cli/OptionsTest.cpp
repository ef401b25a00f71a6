/*
 * Tests the command-line parser directly, without starting the program. It covers which arguments
 * are refused with a message naming the cause, and how accepted options land in CCommandLine's
 * Options, HomeText, Fields and Locations. It also checks that --help and --version yield text to
 * print rather than a run. The last tests read the man page at VORLANE_MAN_PAGE and check that it
 * and --help name the same options, fields and tile kinds.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Takes the vector by value so that inserting ProgramName as argv[0] leaves the caller's list
// untouched. Version "9.9" is what the --version test looks for.
ECommandLineResult Parse(std::vector<const char*> arguments, CCommandLine& commandLine)
{
  arguments.insert(arguments.begin(), ProgramName);
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), "9.9",
                          commandLine);
}

TEST(CliOptions, UsageErrorsSayWhy)
{
  const struct
  {
    std::vector<const char*> Arguments;
    const char* MessagePart;
  } cases[] = {
      {{"--from", "osgb"}, "--from"},
      {{"--locator-length", "7"}, "even"},
      {{"--locator-length", "14"}, "--locator-length"},
      {{"--ngr-digits", "3"}, "even"},
      {{"--places", "0"}, "--places"},
      {{"--places", "x"}, "--places"},
      {{"--terrain", "/no/such/folder"}, "--terrain"},
      {{"--sites", "sites.dat", "IO91"}, "--sites"},
      {{"--fields", "input,colour"}, "colour"},
      {{"--fields", "range_km"}, "range_km"}, // needs --home
      {{"--unknown"}, "--unknown"},
      // Outside the range or not a number at all: none may reach the time limit.
      {{"--rotator-timeout", "nan"}, "--rotator-timeout"},
      {{"--rotator-timeout", "-NaN"}, "--rotator-timeout"},
      {{"--rotator-timeout", "inf"}, "--rotator-timeout"},
      {{"--rotator-timeout", "-1"}, "--rotator-timeout"},
      {{"--rotator-timeout", "1e300"}, "--rotator-timeout"},
      {{"--rotator", "h:4533", "--rotator-position", "--rotator-timeout", "nan"}, "--rotator-timeout"},
      // The sun and moon's instant: malformed, not UTC, or beyond the years the ephemeris holds.
      {{"--time", "yesterday"}, "--time: not an ISO 8601 time"},
      {{"--time", "2026-02-30"}, "--time: day 30"},
      {{"--time", "2026-03-20T25:00Z"}, "--time: hour 25"},
      {{"--time", "2026-03-20T12:00+02:00"}, "--time: the time must be given in UTC"},
      {{"--time", "1850-06-01"}, "--time: year 1850 out of range"},
      {{"--fields", "home_moon_elevation_deg"}, "needs --home"},
  };
  for (const auto& c : cases)
  {
    CCommandLine commandLine;
    // ASSERT stops at the first case the parser accepts, so the message check never runs on an
    // unrefused parse.
    ASSERT_EQ(Parse(c.Arguments, commandLine), ECommandLineResult::UsageError) << c.MessagePart;
    EXPECT_NE(commandLine.Message.find(c.MessagePart), std::string::npos) << commandLine.Message;
  }
}

TEST(CliOptions, OptionsReachTheConversion)
{
  CCommandLine commandLine;
  // " IO91WM " keeps its spaces in HomeText, and the two trailing positional arguments become
  // Locations in order.
  ASSERT_EQ(Parse({"--from", "ngr", "--imperial", "--json", "--locator-length", "12", "--ngr-digits",
                   "10", "--places", "3", "--home", " IO91WM ", "--fields", "input,range", "TQ38",
                   "SU12"},
                  commandLine),
            ECommandLineResult::Run);
  EXPECT_EQ(commandLine.Options.From, LocatorFormatGridReference);
  EXPECT_TRUE(commandLine.Options.Imperial);
  EXPECT_TRUE(commandLine.Json);
  EXPECT_EQ(commandLine.Options.LocatorLength, 12);
  EXPECT_EQ(commandLine.Options.NgrDigits, 10);
  EXPECT_EQ(commandLine.Options.Places, 3);
  EXPECT_EQ(commandLine.HomeText, " IO91WM ");
  EXPECT_EQ(commandLine.Fields.size(), 2u);
  EXPECT_EQ(commandLine.Locations, (std::vector<std::string>{"TQ38", "SU12"}));
}

TEST(CliOptions, HelpAndVersionAreTextToPrint)
{
  CCommandLine help;
  ASSERT_EQ(Parse({"--help"}, help), ECommandLineResult::Printed);
  EXPECT_NE(help.Printed.find("--locator-length"), std::string::npos);
  CCommandLine version;
  ASSERT_EQ(Parse({"--version"}, version), ECommandLineResult::Printed);
  EXPECT_NE(version.Printed.find("vorlane-cli 9.9"), std::string::npos);
}

// --terrain reads every kind of tile, and both texts say which.
TEST(CliOptions, TerrainHelpNamesEveryKindOfTile)
{
  CCommandLine help;
  ASSERT_EQ(Parse({"--help"}, help), ECommandLineResult::Printed);
  const std::size_t option = help.Printed.find("--terrain");
  ASSERT_NE(option, std::string::npos) << help.Printed;
  // The option's text runs to the next option line.
  const std::string text = help.Printed.substr(option, help.Printed.find("\n  -", option) - option);
  std::ifstream file(VORLANE_MAN_PAGE);
  const std::string manPage(std::istreambuf_iterator<char>(file), {});
  // roff writes each dash as "\-", so the man page entry is searched for that spelling. Its text
  // runs to the next .TP paragraph macro.
  const std::size_t entry = manPage.find("\\-\\-terrain");
  ASSERT_NE(entry, std::string::npos);
  const std::string manText = manPage.substr(entry, manPage.find(".TP", entry) - entry);
  for (const char* kind : {"SRTM", "GeoTIFF", "GTOPO30", ".hgt", ".tif"})
  {
    EXPECT_NE(text.find(kind), std::string::npos) << kind << " not in: " << text;
    EXPECT_NE(manText.find(kind), std::string::npos) << kind << " not in: " << manText;
  }
}

// The option names of a --help text: the first word of each option line,
// "-h,--help" giving two.
std::vector<std::string> HelpOptions(const std::string& help)
{
  std::vector<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
  {
    // Skips any line that does not start with two spaces and a dash, such as wrapped description
    // lines and headings.
    if (line.rfind("  -", 0) != 0)
      continue;
    // The names end at the first space after column 2. For example, "  -h,--help  Show" gives "
    // -h,--help", which the comma split turns into "  -h" and "--help". find('-') then drops the
    // leading spaces.
    std::istringstream names(line.substr(0, line.find(' ', 2)));
    for (std::string name; std::getline(names, name, ',');)
      options.push_back(name.substr(name.find('-')));
  }
  return options;
}

bool HasWord(const std::string& text, const std::string& word)
{
  // A match needs something other than a dash, a lowercase letter or an underscore (or the text's
  // edge) on both sides. That way "range_km" is not found inside a longer field name such as
  // "home_range_km".
  return std::regex_search(text, std::regex("(^|[^-a-z_])" + word + "($|[^-a-z_])"));
}

// What --help lists, the man page describes: every option and every field.
TEST(CliOptions, HelpAndManPageNameTheSameOptionsAndFields)
{
  CCommandLine help;
  ASSERT_EQ(Parse({"--help"}, help), ECommandLineResult::Printed);
  std::ifstream file(VORLANE_MAN_PAGE);
  ASSERT_TRUE(file) << VORLANE_MAN_PAGE;
  std::string manPage(std::istreambuf_iterator<char>(file), {});
  // After this, options can be matched in the man page as they appear in --help.
  manPage = std::regex_replace(manPage, std::regex(R"(\\-)"), "-"); // roff's "\-" is "-"

  const std::vector<std::string> options = HelpOptions(help.Printed);
  // A floor on the count, so that a HelpOptions that finds almost no lines cannot pass vacuously.
  ASSERT_GE(options.size(), 12u) << help.Printed;
  for (const std::string& option : options)
    EXPECT_TRUE(HasWord(manPage, option)) << option << " is not in the man page";
  // Walks every EField value from 0 to FieldCount - 1, so a field added to the enum must be
  // documented in both texts.
  for (int i = 0; i < FieldCount; ++i)
  {
    const std::string field(FieldName(static_cast<EField>(i)));
    EXPECT_TRUE(HasWord(help.Printed, field)) << field << " is not in --help";
    EXPECT_TRUE(HasWord(manPage, field)) << field << " is not in the man page";
  }
}
} // namespace
