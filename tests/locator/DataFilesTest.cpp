#include "locator/DataFiles.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Working directory first, then beside the program, then the data folder.
TEST(DataFiles, FirstFolderHoldingTheFileWins)
{
  const CScratchFolder scratch("vorlane-help");
  const fs::path root = scratch.Dir();
  for (const char* folder : {"work", "program", "data"})
    fs::create_directory(root / folder);
  const fs::path previous = fs::current_path();
  fs::current_path(root / "work");
  const std::string program = (root / "program").string();
  const std::string data = (root / "data").string();

  EXPECT_EQ(FindDataFile(DataFileCandidates("vorlane.hlp", program, data)), "");
  std::ofstream(root / "data" / "vorlane.hlp") << "d";
  EXPECT_EQ(FindDataFile(DataFileCandidates("vorlane.hlp", program, data)), (root / "data" / "vorlane.hlp").string());
  std::ofstream(root / "program" / "vorlane.hlp") << "p";
  EXPECT_EQ(FindDataFile(DataFileCandidates("vorlane.hlp", program, data)),
            (root / "program" / "vorlane.hlp").string());
  std::ofstream("vorlane.hlp") << "w";
  EXPECT_EQ(FindDataFile(DataFileCandidates("vorlane.hlp", program, data)), "vorlane.hlp");
  fs::create_directory(root / "program" / "other.hlp"); // a folder is no help file
  EXPECT_EQ(FindDataFile(DataFileCandidates("other.hlp", program, data)), "");
  EXPECT_EQ(DataFileCandidates("x", "", data).size(), 2u);

  fs::current_path(previous);
}

// An installation keeps its data in share/vorlane beside the programs' bin
// folder, wherever its prefix was put.
TEST(DataFiles, InstalledDataLiesBesideTheProgramsFolder)
{
  const struct
  {
    const char* Program;
    const char* Data;
  } cases[] = {
      {"/opt/vorlane/bin", "/opt/vorlane/share/vorlane"},
      {"/opt/vorlane/bin/", "/opt/vorlane/share/vorlane"},
      {"/home/me/stage/usr/bin", "/home/me/stage/usr/share/vorlane"},
      {"/bin", "/share/vorlane"},
      {"stage/bin", "stage/share/vorlane"},
      {"", ""}, // no program folder, no data folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(InstalledDataDirectory(c.Program), c.Data) << c.Program;
}

// A program installed under a prefix the build never knew finds its data
// from any working folder; one left in the build tree finds the copy beside it.
TEST(DataFiles, ProgramMovedWithItsPrefixFindsItsData)
{
  const CScratchFolder scratch("vorlane-prefix");
  const fs::path root = scratch.Dir();
  const fs::path program = root / "moved" / "bin";
  const fs::path data = root / "moved" / "share" / "vorlane";
  fs::create_directories(program);
  fs::create_directories(data);
  fs::create_directory(root / "work");
  std::ofstream(data / "grid.tif") << "g";
  const fs::path previous = fs::current_path();
  fs::current_path(root / "work");

  const std::vector<std::string> candidates =
      DataFileCandidates("grid.tif", program.string(), InstalledDataDirectory(program.string()));
  EXPECT_EQ(FindDataFile(candidates), (data / "grid.tif").string());
  std::ofstream(program / "grid.tif") << "b";
  EXPECT_EQ(FindDataFile(candidates), (program / "grid.tif").string());
  EXPECT_EQ(FindDataFile(DataFileCandidates("none.tif", program.string(),
                                            InstalledDataDirectory(program.string()))),
            "");

  fs::current_path(previous);
}

// The running program's own candidates start from where it really lies.
TEST(DataFiles, TheRunningProgramLooksBesideItself)
{
  const std::string program = RunningProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(fs::exists(fs::path(program) / "vorlane_locator_tests")) << program;
  const std::vector<std::string> expected = {
      "vorlane.hlp", (fs::path(program) / "vorlane.hlp").string(),
      (fs::path(InstalledDataDirectory(program)) / "vorlane.hlp").string()};
  EXPECT_EQ(DataFileCandidates("vorlane.hlp"), expected);
}
