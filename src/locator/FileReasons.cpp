/*
 * Turns the errno of a failed open into one of four causes, and turns each cause, or the mode of a
 * file that is not regular, into a short text for the user.
 */
#include "locator/FileReasons.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

std::string NotRegularFileReason(mode_t mode)
{
  return S_ISFIFO(mode)  ? "not a regular file (a FIFO)"
         : S_ISDIR(mode) ? "not a regular file (a folder)"
                         : "not a regular file";
}

EUnopenedFile ClassifyUnopenedFile(int folderFd, const std::string& name, int error)
{
  if (error == ELOOP)
    return EUnopenedFile::LinkLoop;
  struct stat link;
  // ENOENT can mean the name itself still exists but is a link whose target is missing; looking at
  // the name without following links tells that case apart.
  if (error == ENOENT && ::fstatat(folderFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(link.st_mode))
    return EUnopenedFile::DanglingLink;
  if (error == ENOENT || error == ENOTDIR)
    return EUnopenedFile::NotFound;
  return EUnopenedFile::Unreadable;
}

std::string UnopenedFileReason(EUnopenedFile why)
{
  switch (why)
  {
  case EUnopenedFile::LinkLoop: return "a loop of links";
  case EUnopenedFile::DanglingLink: return "a link to a file that does not exist";
  case EUnopenedFile::NotFound: return "not found";
  case EUnopenedFile::Unreadable: break;
  }
  return "cannot be read";
}
