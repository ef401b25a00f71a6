// vorlane-cli-map: draws vorlane-cli --map, which runs it in its own place
// with the same arguments once they are checked, so that converting never
// loads Qt. Installed outside the PATH; exit status as vorlane-cli --map's.
#include "cli/CommandLine.h"
#include "cli/MapCommand.h"
#include "locator/DataFiles.h"

#include <iostream>

int main(int argc, char** argv)
{
  // Data files are found where vorlane-cli finds them.
  ActAsProgramIn(CliProgramDirectoryFromMapProgram());
  CCommandLine commandLine;
  switch (ParseCommandLine(argc, argv, VORLANE_VERSION, commandLine))
  {
  case ECommandLineResult::Printed:
    std::cout << commandLine.Printed << std::flush;
    return 0;
  case ECommandLineResult::UsageError:
    std::cerr << ProgramName << ": " << commandLine.Message << "\nRun with --help for more information.\n";
    return 2;
  case ECommandLineResult::Run:
    break;
  }
  if (commandLine.Map.File.empty())
  {
    std::cerr << ProgramName << ": the map program draws --map only\n";
    return 2;
  }
  return RunMapCommand(commandLine, std::cerr);
}
