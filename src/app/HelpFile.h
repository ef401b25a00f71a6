// Where the help document is looked for: the working directory, then the
// program's own folder, then the installed data folder. Returns the first
// path that names a readable file, or an empty text when there is none.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> HelpFileCandidates(const std::string& fileName,
                                            const std::string& programDirectory,
                                            const std::string& dataDirectory);

std::string FindHelpFile(const std::string& fileName, const std::string& programDirectory,
                         const std::string& dataDirectory);
