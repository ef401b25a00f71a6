// Checks made on a tile file before anything opens it: only a regular file
// (directly or through a link) may be opened, so that a FIFO or a device in
// the terrain folder can never block a reader.
#pragma once

#include <string>

enum class ETileFileKind
{
  Regular,
  Missing,     // no such name
  Dangling,    // a symbolic link to nothing
  NotRegular,  // a folder, FIFO, socket or device
};

// What the path names, following links. When it is not a regular file and
// reason is given, it receives a short text for the user.
ETileFileKind CheckTileFile(const std::string& path, std::string* reason = nullptr);

// Opens a regular file for reading without ever waiting: non-blocking, so
// that a file swapped for a FIFO since a check cannot stall the open, with
// the type checked on the open file. The descriptor (still non-blocking,
// close-on-exec) and the file's size in bytes; -1 for anything else. name is
// relative to the open folder folderFd, or a whole path with AT_FDCWD.
int OpenRegularFile(int folderFd, const std::string& name, long long* size = nullptr);

// The file name with any folder part removed.
std::string TileFileBaseName(const std::string& path);
