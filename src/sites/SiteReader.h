// Reads the sites of a file in any format of SiteFormats.h: our own site
// file exactly as CSiteList reads it, GPX waypoints and named route and
// track points, KML placemark points, GeoJSON point features, and CSV rows
// with a name column and either latitude and longitude columns or one
// column in any notation the caller can read. Positions are WGS84 degrees.
// Outside files are untrusted: only a regular file of at most
// SiteFileMaxBytes is read, at most SiteFileMaxSites sites are kept, and
// failures are values. A record that gives no usable site is skipped and
// counted, with its reason; a file with no usable site is an error with the
// reason, as is a file that cannot be read.
#pragma once

#include "sites/Point.h"
#include "sites/SiteFormats.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file is read into memory whole; site lists are small, and this keeps a
// huge or endless file from taking the memory or the time.
inline constexpr std::size_t SiteFileMaxBytes = std::size_t{64} << 20;
// Past this the rest of a file is left unread, and the result says so.
inline constexpr std::size_t SiteFileMaxSites = 100000;
// Only the first few reasons for skipped records are kept word for word.
inline constexpr std::size_t SiteFileMaxReasons = 20;

// Reads a location text (a CSV column of locators, grid references...):
// true with the position in degrees, false when the text gives none.
using CSiteNotationReader =
    std::function<bool(std::string_view text, double& latitude, double& longitude)>;

struct CSiteFileRead
{
  bool Read = false;   // false: Error says why nothing was read
  bool Opened = false; // the file's bytes were read (false: it cannot be opened)
  std::string Error;
  ESiteFormat Format = ESiteFormat::SiteFile;
  std::vector<CPoint> Sites;
  std::size_t Skipped = 0;          // records that gave no site
  std::vector<std::string> Reasons; // the first SiteFileMaxReasons of them
  bool Truncated = false;           // SiteFileMaxSites reached; the rest unread

  void Skip(std::string reason);
};

// The file at path; its format by content, then by the name's extension.
// Without a notation reader, a CSV location column is read as a Maidenhead
// locator, a grid reference, decimal degrees or degrees-minutes-seconds,
// the first that reads.
CSiteFileRead ReadSiteFile(const std::string& path, const CSiteNotationReader& notation = {});
// The same on bytes in hand; nameFormat is what the file's name says.
CSiteFileRead ReadSiteBytes(std::string_view bytes, std::optional<ESiteFormat> nameFormat,
                            const CSiteNotationReader& notation = {});

// The bytes of a regular file of at most SiteFileMaxBytes, or false with
// the reason; never waits on a FIFO or device.
bool ReadSiteFileBytes(const std::string& path, std::string& bytes, std::string& error);

// "12 records skipped: line 3: no name; ..." or empty when none was.
std::string SkippedSummary(const CSiteFileRead& read);
