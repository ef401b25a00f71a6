// Checks made on a tile file before anything opens it: only a regular file
// (directly or through a link) may be opened, so that a FIFO or a device in
// the terrain folder can never block a reader.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

enum class ETileFileKind
{
  Regular,
  Missing,     // no such name
  Dangling,    // a symbolic link to nothing
  NotRegular,  // a folder, FIFO, socket or device
  Unreadable,  // a regular file this user may not read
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

// Tile files one reader may hold open at once: half the process's soft
// limit of open files, within 16..4096, leaving the rest to everything else.
std::size_t HeldOpenFileCount();

// Raises the soft limit of open files towards the hard one (to at most
// 8192), as a program reading many tiles may; false when it stays as it was.
bool RaiseOpenFileLimit();

// The file name with any folder part removed.
std::string TileFileBaseName(const std::string& path);

// One name of a folder listing, with the type the listing gives (DT_REG,
// DT_LNK, ...; DT_UNKNOWN where the file system does not say).
struct CFolderEntry
{
  std::string Name;
  unsigned char Type;
};

// A folder read once, for every kind of tile in it, and kept open so that
// its names are looked at without resolving the folder's path again.
// Listed is false when the folder could not be read (missing, not a folder,
// or no read permission), with the errno of the failed open in Error.
class CFolderListing
{
public:
  CFolderListing() = default;
  CFolderListing(CFolderListing&& other) noexcept
    : Listed(other.Listed), Error(other.Error), Entries(std::move(other.Entries)),
      FolderFd(other.FolderFd)
  {
    other.FolderFd = -1;
  }
  CFolderListing& operator=(CFolderListing&&) = delete;
  CFolderListing(const CFolderListing&) = delete;
  ~CFolderListing();

  bool Listed = false;
  int Error = 0;
  std::vector<CFolderEntry> Entries;
  int FolderFd = -1;
};
CFolderListing ListFolder(const std::string& directory);

// Why a folder that did not list cannot be used, in words for the user.
std::string UnlistedFolderReason(const CFolderListing& listing);

// What a listed name is, as CheckTileFile says, but telling a regular file
// that cannot be read (Unreadable) too. The listing's type settles a plain
// file or a special one without following anything; a link or an untyped
// name is looked at. Opens nothing.
ETileFileKind CheckListedTileFile(const CFolderListing& listing, const CFolderEntry& entry,
                                  std::string* reason = nullptr);
