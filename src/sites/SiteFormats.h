// The file formats sites come in and go out as: our own site file, GPX, KML,
// GeoJSON and CSV; which one a file is, by its content first and its name's
// extension second; and the rules a site's name must keep to be written.
// Nothing here fails: an unknown format is an empty optional, a name that
// cannot be written gets the reason as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class ESiteFormat
{
  SiteFile, // [name] lines and key lines
  Gpx,
  Kml,
  GeoJson,
  Csv,
};

// "site file", "GPX", ... for messages.
std::string_view SiteFormatName(ESiteFormat format);
// The extension written for the format, with its dot (".dat" for our own).
std::string_view SiteFormatExtension(ESiteFormat format);

// By the extension alone, any case: .dat, .gpx, .kml, .geojson or .json, .csv.
std::optional<ESiteFormat> SiteFormatOfName(std::string_view path);
// By what the bytes begin with: an XML root of gpx or kml, a JSON object,
// a [name] line followed by a key line. CSV has no sure mark of its own.
std::optional<ESiteFormat> SiteFormatOfContent(std::string_view bytes);

// A site file's name line holds "[" name "]" and its line end in one piece
// of 99 characters; longer names lose their key line.
inline constexpr std::size_t SiteNameMaxBytes = 96;

// Why the name cannot stand in any format (empty, not UTF-8, control
// characters), or an empty text when it can.
std::string SiteNameTextProblem(std::string_view name);
// Why the name cannot stand in a site file, which adds the length and "]"
// to the rules above; empty when it can.
std::string SiteFileNameProblem(std::string_view name);
