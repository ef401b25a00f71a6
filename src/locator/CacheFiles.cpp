/*
 * Finds the user's cache folder, names cache files by a kind and a 64-bit FNV-1a hash of a key,
 * and reads and writes those files. A read goes through OpenCacheFile and then ReadWholeCacheFile:
 * the checks run on the opened descriptor, and the read must get exactly the checked size and then
 * end of file. A write fills a mkstemp file beside the target and renames it over the target, so a
 * reader finds either the old file whole or the new one whole.
 */
#include "locator/CacheFiles.h"
#include "locator/WholeWrites.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace
{
bool AbsolutePath(const char* path) { return path != nullptr && path[0] == '/'; }

// The folder, made (mode 0700) when missing; false when it is not there after.
bool MakeFolder(const std::string& path)
{
  // EEXIST counts only if stat then finds a directory there; a plain file of that name fails.
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST)
    return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::uint64_t Fnv1a(std::string_view text)
{
  // The 64-bit FNV-1a offset basis and prime; each byte is XORed in before the multiply.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text)
  {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string HashDigits(std::uint64_t value)
{
  char text[17];
  // A uint64 never needs more than 16 hex digits, so the 16-byte window always suffices; to_chars
  // gives lowercase digits without leading zeros, and 255 becomes "ff", padded to
  // "00000000000000ff".
  const auto done = std::to_chars(text, text + 16, value, 16);
  const std::string digits(text, done.ptr);
  return std::string(16 - digits.size(), '0') + digits;
}

CFileIdentity FileIdentityOf(const struct stat& info)
{
  CFileIdentity identity;
  identity.Device = info.st_dev;
  identity.Inode = info.st_ino;
  identity.Size = info.st_size;
  identity.ModifiedSec = info.st_mtim.tv_sec;
  identity.ModifiedNsec = info.st_mtim.tv_nsec;
  identity.ChangedSec = info.st_ctim.tv_sec;
  identity.ChangedNsec = info.st_ctim.tv_nsec;
  return identity;
}

std::string CacheFolder()
{
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); AbsolutePath(cache))
    return std::string(cache) + "/vorlane";
  if (const char* home = std::getenv("HOME"); AbsolutePath(home))
    return std::string(home) + "/.cache/vorlane";
  return {};
}

std::string CacheFileName(std::string_view kind, std::string_view key)
{
  // Kind "grid" gives "grid-" followed by the 16 digits.
  return std::string(kind) + "-" + HashDigits(Fnv1a(key));
}

int OpenCacheFile(const std::string& path, std::size_t maxBytes, std::size_t& size)
{
  // O_NOFOLLOW refuses a final symbolic link, and O_NONBLOCK keeps a FIFO from stalling the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat info;
  // fstat on the descriptor, not the name, so the owner, type and size checks apply to the very
  // file that is read.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      info.st_size >= 0 && static_cast<unsigned long long>(info.st_size) <= maxBytes)
  {
    size = static_cast<std::size_t>(info.st_size);
    return fd;
  }
  ::close(fd);
  return -1;
}

bool ReadWholeCacheFile(int fd, void* to, std::size_t size)
{
  char* into = static_cast<char*>(to);
  std::size_t done = 0;
  while (done < size)
  {
    const ssize_t got = ::read(fd, into + done, size - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += static_cast<std::size_t>(got);
  }
  // One byte more, to see it grew meanwhile.
  char more = 0;
  ssize_t got = 0;
  do
    got = ::read(fd, &more, 1);
  while (got < 0 && errno == EINTR);
  // Only end of file passes; a further byte means the file grew, and an error also fails.
  return got == 0;
}

bool ReadCacheFile(const std::string& path, std::size_t maxBytes, std::string& text)
{
  std::size_t size = 0;
  const int fd = OpenCacheFile(path, maxBytes, size);
  if (fd < 0)
    return false;
  text.resize(size);
  const bool ok = ReadWholeCacheFile(fd, text.data(), size);
  ::close(fd);
  // A failed read leaves text empty, never partly filled.
  if (!ok)
    text.clear();
  return ok;
}

bool WriteCacheFile(const std::string& path, std::initializer_list<std::string_view> pieces)
{
  // A path without '/' gives the whole path back and is refused; "/x" gives an empty folder and is
  // refused too.
  const std::string folder = path.substr(0, path.rfind('/'));
  // mkdir makes one level, so the parent is made before the cache folder itself.
  if (folder.empty() || folder == path || !MakeFolder(folder.substr(0, folder.rfind('/'))) ||
      !MakeFolder(folder))
    return false;
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
    return false;
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  for (const std::string_view piece : pieces)
    ok = ok && WriteWhole(fd, piece);
  // close runs even after a failed write, and its failure also counts.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  // Any failure, including the rename, removes the temporary file.
  if (!ok)
    ::unlink(temporary.c_str());
  return ok;
}
