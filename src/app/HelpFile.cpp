/*
 * Lists the paths to try in order, the bare file name first and then the name under each non-empty
 * folder, and returns the first that is a regular file and opens for reading.
 */
#include "app/HelpFile.h"

#include <filesystem>
#include <fstream>

std::vector<std::string> HelpFileCandidates(const std::string& fileName,
                                            const std::string& programDirectory,
                                            const std::string& dataDirectory)
{
  namespace fs = std::filesystem;
  std::vector<std::string> candidates{fileName};
  for (const std::string& folder : {programDirectory, dataDirectory})
    if (!folder.empty())
      candidates.push_back((fs::path(folder) / fileName).string());
  return candidates;
}

std::string FindHelpFile(const std::string& fileName, const std::string& programDirectory,
                         const std::string& dataDirectory)
{
  for (const std::string& path : HelpFileCandidates(fileName, programDirectory, dataDirectory))
  {
    // The error_code form makes a path that cannot be examined count as absent instead of
    // throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) && std::ifstream(path).good())
      return path;
  }
  return {};
}
