// Writes sites in any format of SiteFormats.h, each with its position to
// 1e-7 degrees, its name exactly as read (markup characters escaped) and its
// 8-character locator and, in Great Britain, its grid reference carried
// along: GPX extensions, KML extended data, GeoJSON properties, CSV columns.
// A site whose position or name the format cannot hold is left out and
// named in Skipped with the reason. Files are written whole to a new file
// beside the target and renamed over it, so a reader never sees half of one
// and a failure leaves the old file as it was; failures are values.
#pragma once

#include "sites/Point.h"
#include "sites/SiteFormats.h"

#include <string>
#include <vector>

// Written with each site: enough for a rover's locator and a 10 m grid square.
inline constexpr int SiteExportLocatorLength = 8;
inline constexpr int SiteExportNgrDigits = 8;
// Decimals of a degree written: 1e-7 degrees, about a centimetre.
inline constexpr int SiteExportDecimals = 7;

struct CSiteWrite
{
  std::string Text;                 // the whole file
  std::size_t Written = 0;          // sites in it
  std::vector<std::string> Skipped; // "name: reason" for each site left out
};

CSiteWrite WriteSites(const std::vector<CPoint>& sites, ESiteFormat format);

// One site as our site file holds it: the name line and a dec= key line.
std::string SiteFileRecord(const std::string& name, double latitude, double longitude);

// Writes bytes to a new file in path's folder and renames it over path.
// False with the reason when anything fails; path is then untouched and the
// new file removed.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error);
