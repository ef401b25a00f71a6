#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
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
      {{"--from", "utm"}, "--from"},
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
  };
  for (const auto& c : cases)
  {
    CCommandLine commandLine;
    ASSERT_EQ(Parse(c.Arguments, commandLine), ECommandLineResult::UsageError) << c.MessagePart;
    EXPECT_NE(commandLine.Message.find(c.MessagePart), std::string::npos) << commandLine.Message;
  }
}

TEST(CliOptions, OptionsReachTheConversion)
{
  CCommandLine commandLine;
  ASSERT_EQ(Parse({"--from", "ngr", "--imperial", "--json", "--locator-length", "12", "--ngr-digits",
                   "10", "--places", "3", "--home", " IO91WM ", "--fields", "input,range", "TQ38",
                   "SU12"},
                  commandLine),
            ECommandLineResult::Run);
  EXPECT_EQ(commandLine.Options.From, *NotationFromName("ngr"));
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
} // namespace
