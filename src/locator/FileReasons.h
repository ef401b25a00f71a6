// Short texts for the user saying why a name gave no regular file to read:
// the terrain folder and the OSTN15 grid speak of their files alike.
// Nothing here fails; each function only describes what it is given.
#pragma once

#include <string>

#include <sys/types.h>

// Why a file that exists is no regular file (a folder, a FIFO, ...).
std::string NotRegularFileReason(mode_t mode);

enum class EUnopenedFile
{
  LinkLoop,     // links that lead round in a circle
  DanglingLink, // a link to a name that does not exist
  NotFound,     // no such name
  Unreadable,   // anything else: permissions, I/O
};

// Why opening or stat-ing name (relative to the open folder folderFd, or a
// whole path with AT_FDCWD) failed with errno value error.
EUnopenedFile ClassifyUnopenedFile(int folderFd, const std::string& name, int error);

// The text for the user: "a loop of links", "not found", ...
std::string UnopenedFileReason(EUnopenedFile why);
