/*
 * Decides what a name in a terrain folder is before anything opens it, and opens it only as a
 * regular file. ListFolder reads a folder once and keeps a descriptor on it, which
 * CheckListedTileFile and OpenRegularFile use for names relative to that folder; CheckTileFile
 * makes the same check on a whole path. Failures give an ETileFileKind and, when asked, a reason
 * for the user. HeldOpenFileCount and RaiseOpenFileLimit size how many tile files may stay open
 * against RLIMIT_NOFILE.
 */
#include "terrain/TileFile.h"

#include "locator/FileReasons.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A name that stat could not follow. Links to nothing or round in a loop
// are named as such; a listed name that is gone simply cannot be read.
ETileFileKind Unopened(int folderFd, const std::string& name, int error, std::string* reason)
{
  // Only a link loop or a link to nothing gets its own reason and Dangling; every other failure
  // counts as Missing with a plain reason.
  const EUnopenedFile why = ClassifyUnopenedFile(folderFd, name, error);
  const bool link = why == EUnopenedFile::LinkLoop || why == EUnopenedFile::DanglingLink;
  if (reason != nullptr)
    *reason = link ? UnopenedFileReason(why) : "cannot be read";
  return link ? ETileFileKind::Dangling : ETileFileKind::Missing;
}

} // namespace

ETileFileKind CheckTileFile(const std::string& path, std::string* reason)
{
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return Unopened(AT_FDCWD, path, errno, reason);
  if (S_ISREG(info.st_mode))
    return ETileFileKind::Regular;
  if (reason != nullptr)
    *reason = NotRegularFileReason(info.st_mode);
  return ETileFileKind::NotRegular;
}

CFolderListing::~CFolderListing()
{
  if (FolderFd >= 0)
    ::close(FolderFd);
}

CFolderListing ListFolder(const std::string& directory)
{
  CFolderListing listing;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
  {
    listing.Error = errno;
    return listing;
  }
  // The listing's stream takes its own descriptor; ours stays for the checks.
  const int streamFd = ::dup(fd);
  DIR* folder = streamFd >= 0 ? ::fdopendir(streamFd) : nullptr;
  if (folder == nullptr)
  {
    // errno is saved before the close calls below can change it.
    listing.Error = errno;
    if (streamFd >= 0)
      ::close(streamFd);
    ::close(fd);
    return listing;
  }
  // Listed is set only once the stream opened; a folder with no names still counts as listed.
  listing.Listed = true;
  listing.FolderFd = fd;
  // Every name readdir gives is kept with its type, unfiltered.
  while (const dirent* entry = ::readdir(folder))
    listing.Entries.push_back({entry->d_name, entry->d_type});
  ::closedir(folder);
  return listing;
}

std::string UnlistedFolderReason(const CFolderListing& listing)
{
  switch (listing.Error)
  {
  case ENOENT: return "the terrain folder does not exist";
  case ENOTDIR: return "the terrain folder is not a folder";
  case EACCES: return "the terrain folder cannot be listed (no permission)";
  default: return "the terrain folder cannot be listed";
  }
}

ETileFileKind CheckListedTileFile(const CFolderListing& listing, const CFolderEntry& entry,
                                  std::string* reason)
{
  const char* name = entry.Name.c_str();
  switch (entry.Type)
  {
  // The listing's own type settles a plain file without a stat.
  case DT_REG:
    break;
  // fstatat with flags 0 follows a link, so a link counts as what it points to; an untyped name is
  // stat-ed because the file system gave no type.
  case DT_LNK:
  case DT_UNKNOWN:
  {
    struct stat info;
    if (::fstatat(listing.FolderFd, name, &info, 0) != 0)
      return Unopened(listing.FolderFd, entry.Name, errno, reason);
    if (!S_ISREG(info.st_mode))
    {
      if (reason != nullptr)
        *reason = NotRegularFileReason(info.st_mode);
      return ETileFileKind::NotRegular;
    }
    break;
  }
  // Any other listed type is special; DTTOIF turns it into mode bits for the reason.
  default:
    if (reason != nullptr)
      *reason = NotRegularFileReason(DTTOIF(entry.Type));
    return ETileFileKind::NotRegular;
  }
  // Only a name that resolves to a regular file gets the read-permission check.
  if (::faccessat(listing.FolderFd, name, R_OK, 0) != 0)
  {
    if (reason != nullptr)
      *reason = "cannot be read";
    return ETileFileKind::Unreadable;
  }
  return ETileFileKind::Regular;
}

int OpenRegularFile(int folderFd, const std::string& name, long long* size)
{
  // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer; fstat on the
  // opened descriptor then checks what was actually opened.
  const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
  {
    ::close(fd);
    return -1;
  }
  if (size != nullptr)
    *size = static_cast<long long>(info.st_size);
  return fd;
}

std::string TileFileBaseName(const std::string& path)
{
  // a/b/c.tif gives c.tif; a name without a slash comes back whole.
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace
{
constexpr rlim_t WantedOpenFiles = 8192;
constexpr std::size_t FewestHeldFiles = 16;
constexpr std::size_t MostHeldFiles = 4096;
} // namespace

std::size_t HeldOpenFileCount()
{
  struct rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return MostHeldFiles;
  // Half the soft limit, clamped: 1024 gives 512, 20 gives 16, 65536 gives 4096; an unknown or
  // unlimited limit gives 4096.
  return std::clamp(static_cast<std::size_t>(limit.rlim_cur / 2), FewestHeldFiles, MostHeldFiles);
}

bool RaiseOpenFileLimit()
{
  struct rlimit limit{};
  // A soft limit already at 8192 or more is left alone.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= WantedOpenFiles)
    return false;
  // The target is 8192 capped by the hard limit: soft 1024 with hard 4096 rises to 4096; a hard
  // limit not above the soft one leaves nothing to raise.
  const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? WantedOpenFiles : std::min(limit.rlim_max, WantedOpenFiles);
  if (wanted <= limit.rlim_cur)
    return false;
  limit.rlim_cur = wanted;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
