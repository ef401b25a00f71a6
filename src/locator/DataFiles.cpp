/*
 * Builds the ordered list of places to look for a shipped data file and picks the first one that
 * is a readable regular file. The program's folder is the one set by ActAsProgramIn when set, else
 * the folder of the /proc/self/exe link. The installed data folder is derived from that folder
 * with the build's relative way.
 */
#include "locator/DataFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

// The build names the way from the installed program's folder to its data
// folder; this is the one for the default layout.
#ifndef VORLANE_DATA_FROM_PROGRAM
#define VORLANE_DATA_FROM_PROGRAM "../share/vorlane"
#endif

namespace fs = std::filesystem;

namespace
{
std::string& ActingProgramDirectory()
{
  // One value per process; empty means no folder has been set.
  static std::string directory;
  return directory;
}
} // namespace

void ActAsProgramIn(const std::string& programDirectory) { ActingProgramDirectory() = programDirectory; }

std::string RunningProgramDirectory()
{
  if (!ActingProgramDirectory().empty())
    return ActingProgramDirectory();
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // Failure gives an empty folder, which DataFileCandidates then skips.
  return error ? std::string() : program.parent_path().string();
}

std::string InstalledDataDirectory(const std::string& programDirectory)
{
  if (programDirectory.empty())
    return {};
  const fs::path folderPath = fs::path(programDirectory) / VORLANE_DATA_FROM_PROGRAM;
  std::string folder = folderPath.lexically_normal().string();
  // "/opt/v/share/vorlane/" when the way ends in a separator: paths are built with "/" + name.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

std::vector<std::string> DataFileCandidates(const std::string& fileName,
                                            const std::string& programDirectory,
                                            const std::string& dataDirectory)
{
  // The bare name first, so it resolves against the working folder.
  std::vector<std::string> candidates{fileName};
  for (const std::string& folder : {programDirectory, dataDirectory})
    if (!folder.empty())
      candidates.push_back((fs::path(folder) / fileName).string());
  return candidates;
}

std::vector<std::string> DataFileCandidates(const std::string& fileName)
{
  const std::string programDirectory = RunningProgramDirectory();
  return DataFileCandidates(fileName, programDirectory, InstalledDataDirectory(programDirectory));
}

std::string FindDataFile(const std::vector<std::string>& candidates)
{
  for (const std::string& path : candidates)
  {
    std::error_code error;
    // The error_code overload cannot throw; directories are refused, and the stream check confirms
    // the file opens for reading.
    if (fs::is_regular_file(path, error) && std::ifstream(path).good())
      return path;
  }
  return {};
}
