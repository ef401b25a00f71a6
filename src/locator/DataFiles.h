// Where Vorlane finds the data files it ships (the help file, the OSTN15
// grid): the working folder, then beside the program (the build tree keeps
// copies there), then the installed data folder found from the program's own
// place (<prefix>/bin/../share/vorlane), so an installation works wherever its
// prefix was put. Paths are plain texts; a folder that cannot be told is an
// empty text and is skipped. Nothing throws.
#pragma once

#include <string>
#include <vector>

// The folder of the running program; empty when the system does not say.
// A helper program installed in another folder stands in for the program it
// helps with ActAsProgramIn, called once at its start before any thread.
std::string RunningProgramDirectory();
void ActAsProgramIn(const std::string& programDirectory);

// The data folder of an installation whose program lies in programDirectory,
// normalised ("/opt/v/bin" gives "/opt/v/share/vorlane"); empty for an empty folder.
std::string InstalledDataDirectory(const std::string& programDirectory);

// Where fileName is looked for, in order: the working folder, programDirectory,
// dataDirectory (empty folders are skipped).
std::vector<std::string> DataFileCandidates(const std::string& fileName,
                                            const std::string& programDirectory,
                                            const std::string& dataDirectory);
// The same for the running program and its installed data folder.
std::vector<std::string> DataFileCandidates(const std::string& fileName);

// The first candidate that names a readable file; empty when none does.
std::string FindDataFile(const std::vector<std::string>& candidates);
