#include "terrain/TileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ETileFileKind CheckTileFile(const std::string& path, std::string* reason)
{
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
  {
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
      if (reason != nullptr)
        *reason = "a link to a file that does not exist";
      return ETileFileKind::Dangling;
    }
    if (reason != nullptr)
      *reason = "cannot be read";
    return ETileFileKind::Missing;
  }
  if (S_ISREG(info.st_mode))
    return ETileFileKind::Regular;
  if (reason != nullptr)
  {
    if (S_ISFIFO(info.st_mode))
      *reason = "not a regular file (a FIFO)";
    else if (S_ISDIR(info.st_mode))
      *reason = "not a regular file (a folder)";
    else
      *reason = "not a regular file";
  }
  return ETileFileKind::NotRegular;
}

int OpenRegularFile(int folderFd, const std::string& name, long long* size)
{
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
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
