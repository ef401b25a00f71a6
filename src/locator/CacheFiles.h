// Files Vorlane keeps between runs to skip work it did before: where they
// live, how one is read without trusting it and written without a reader
// ever seeing half of it. A cache file is as hostile as any input, so a
// reader bounds its size, follows no link, waits on nothing and checks what
// it reads; failures are false and mean only that nothing is remembered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/stat.h>

// A file as stat() tells it apart from another, or from itself changed; all
// zero for a name where no file stands.
struct CFileIdentity
{
  unsigned long long Device = 0, Inode = 0;
  long long Size = 0, ModifiedSec = 0, ModifiedNsec = 0, ChangedSec = 0, ChangedNsec = 0;
  bool operator==(const CFileIdentity&) const = default;
};
CFileIdentity FileIdentityOf(const struct stat& info);

// $XDG_CACHE_HOME/vorlane, else $HOME/.cache/vorlane (either only when an
// absolute path); empty without.
std::string CacheFolder();

// FNV-1a over the bytes, and a number as 16 hexadecimal digits: names and
// seals for small cache files.
std::uint64_t Fnv1a(std::string_view bytes);
std::string HashDigits(std::uint64_t value);

// A cache file's name: what it holds, and a hash of what it is for (a
// folder's or a file's real path).
std::string CacheFileName(std::string_view kind, std::string_view key);

// A cache file opened for reading, or -1: a regular file of this user's of
// at most maxBytes (size gives its size). The caller closes it.
int OpenCacheFile(const std::string& path, std::size_t maxBytes, std::size_t& size);
// Exactly size bytes from fd's offset, and nothing after them: false for a
// file cut short or grown since it was opened.
bool ReadWholeCacheFile(int fd, void* to, std::size_t size);
// The whole file at path (OpenCacheFile's checks), or false.
bool ReadCacheFile(const std::string& path, std::size_t maxBytes, std::string& text);

// The pieces, one after another, written to a new file (mode 0600) beside
// path and renamed over it; the cache folder and its parent are made (mode
// 0700) when missing. False, leaving no file behind, when any step fails.
bool WriteCacheFile(const std::string& path, std::initializer_list<std::string_view> pieces);
