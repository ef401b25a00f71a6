/*
 * Reads a site file into memory within fixed limits and hands its bytes to the reader for its
 * format. ReadSiteFile calls ReadWhole and then ReadSiteBytes. ReadSiteBytes picks the format from
 * the content, then the name, then the own site format, and refuses NUL bytes in text formats. It
 * also turns an empty result into an error. CSiteFileRead::Skip counts every skipped record but
 * keeps only the first SiteFileMaxReasons reasons, which SkippedSummary later joins.
 */
#include "sites/SiteReader.h"

#include "sites/SiteList.h"
#include "sites/SiteReaderParts.h"
#include "terrain/TileFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace
{
// Whole mebibytes, rounded down: SiteFileMaxBytes, 64 << 20 bytes, shows as "64 MiB".
std::string MiB(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// The whole file, or false with the reason. The descriptor is opened without
// waiting and checked to be a regular file, so a FIFO or device named here
// cannot block; reading stops one byte past the limit, so a file that grows
// while read is refused as well.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& error)
{
  bytes.clear();
  std::string kindReason;
  const ETileFileKind kind = CheckTileFile(path, &kindReason);
  if (kind != ETileFileKind::Regular)
  {
    error = kindReason.empty() ? "cannot be opened" : kindReason;
    return false;
  }
  long long size = 0;
  const int fd = OpenRegularFile(AT_FDCWD, path, &size);
  if (fd < 0)
  {
    error = "cannot be opened";
    return false;
  }
  if (size < 0 || static_cast<unsigned long long>(size) > SiteFileMaxBytes)
  {
    ::close(fd);
    error = "larger than " + MiB(SiteFileMaxBytes);
    return false;
  }
  // One byte past the reported size: filling it shows the file grew, and the loop then goes on
  // reading into a larger buffer.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t have = 0;
  while (have < bytes.size())
  {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    // An interrupted read is retried, not taken as a failure.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
    {
      error = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0)
      break;
    have += static_cast<std::size_t>(n);
    // Reached once more than SiteFileMaxBytes bytes were read, whatever size the file reported.
    if (have > SiteFileMaxBytes)
    {
      ::close(fd);
      error = "larger than " + MiB(SiteFileMaxBytes);
      return false;
    }
    // Doubling, capped at one past the limit so the check above can still fire; a reported 10-byte
    // file that grows goes from 11 to 22 bytes.
    if (have == bytes.size())
      bytes.resize(std::min(bytes.size() * 2, SiteFileMaxBytes + 1));
  }
  ::close(fd);
  bytes.resize(have);
  return true;
}

void ReadOwnSites(std::string_view bytes, CSiteFileRead& read)
{
  std::istringstream content{std::string(bytes)};
  // Parsed exactly as a list file; sites without a valid position are kept here, for the caller to
  // judge.
  const CSiteList list(std::string(), content);
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i)
  {
    if (read.Sites.size() >= SiteFileMaxSites)
    {
      read.Truncated = true;
      break;
    }
    read.Sites.push_back(list.GetPoint(i));
  }
}
} // namespace

bool ReadSiteFileBytes(const std::string& path, std::string& bytes, std::string& error)
{
  return ReadWhole(path, bytes, error);
}

void CSiteFileRead::Skip(std::string reason)
{
  ++Skipped;
  if (Reasons.size() < SiteFileMaxReasons)
    Reasons.push_back(std::move(reason));
}

bool IsSitePosition(double latitude, double longitude)
{
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
         std::fabs(longitude) <= 180.0;
}

CSiteFileRead ReadSiteFile(const std::string& path, const CSiteNotationReader& notation)
{
  std::string bytes;
  std::string error;
  if (!ReadWhole(path, bytes, error))
  {
    CSiteFileRead read;
    read.Error = error;
    return read;
  }
  return ReadSiteBytes(bytes, SiteFormatOfName(path), notation);
}

CSiteFileRead ReadSiteBytes(std::string_view bytes, std::optional<ESiteFormat> nameFormat,
                            const CSiteNotationReader& notation)
{
  CSiteFileRead read;
  read.Opened = true;
  const std::optional<ESiteFormat> contentFormat = SiteFormatOfContent(bytes);
  // What the bytes show wins over the name; a file that shows nothing and
  // has no telling name is taken for our own, as it always was.
  read.Format = contentFormat.value_or(nameFormat.value_or(ESiteFormat::SiteFile));
  // NUL is let through only in the own format, whose reader passes over every line that is not a
  // name line.
  if (bytes.find('\0') != bytes.npos && read.Format != ESiteFormat::SiteFile)
  {
    read.Error = "binary data, not " + std::string(SiteFormatName(read.Format)) + " text";
    return read;
  }
  switch (read.Format)
  {
  case ESiteFormat::SiteFile:
    ReadOwnSites(bytes, read);
    break;
  case ESiteFormat::Gpx:
  case ESiteFormat::Kml:
  case ESiteFormat::GeoJson:
    ReadOgrSites(bytes, read.Format, read);
    break;
  case ESiteFormat::Csv:
    ReadCsvSites(bytes, notation, read);
    break;
  }
  // The first skip reason, when there is one, is added in parentheses to show why nothing was
  // usable.
  if (read.Sites.empty() && read.Error.empty())
  {
    read.Error = read.Format == ESiteFormat::SiteFile
                     ? "no sites: no [name] line, and not GPX, KML, GeoJSON or CSV"
                     : "no usable point in this " + std::string(SiteFormatName(read.Format)) +
                           " file";
    if (!read.Reasons.empty())
      read.Error += " (" + read.Reasons.front() + ")";
  }
  // Read follows Error alone, so a reader that set Error leaves the result a failure even when it
  // added sites.
  read.Read = read.Error.empty();
  return read;
}

std::string SkippedSummary(const CSiteFileRead& read)
{
  if (read.Skipped == 0)
    return {};
  std::string text = std::to_string(read.Skipped) +
                     (read.Skipped == 1 ? " record skipped: " : " records skipped: ");
  for (std::size_t i = 0; i < read.Reasons.size(); ++i)
    text += (i == 0 ? "" : "; ") + read.Reasons[i];
  // With 25 skipped and 20 reasons kept, the text ends in "; ..." for the five not shown.
  if (read.Reasons.size() < read.Skipped)
    text += "; ...";
  return text;
}
