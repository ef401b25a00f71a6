/*
 * Names the site formats and recognises them, either by a path's extension or by sniffing the
 * first SniffBytes of content. Sniffing looks for a JSON object, an XML root of gpx or kml, or a
 * bracketed name line followed by a key line. Formats is indexed by the enum value. The name
 * checks walk the text as UTF-8, refusing control characters and malformed sequences, and the site
 * file check adds a length rule and a bracket rule.
 */
#include "sites/SiteFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>

namespace
{
const std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// How far into a file its kind is looked for: an XML root after a long
// prologue of comments still counts, a whole file is never scanned.
constexpr std::size_t SniffBytes = 4096;

struct CFormatNames
{
  ESiteFormat Format;
  std::string_view Name;
  std::string_view Extension;
};

// Row i must describe ESiteFormat value i, because SiteFormatName and SiteFormatExtension index
// the table directly.
const std::array<CFormatNames, 5> Formats = {{
    {ESiteFormat::SiteFile, "site file", ".dat"},
    {ESiteFormat::Gpx, "GPX", ".gpx"},
    {ESiteFormat::Kml, "KML", ".kml"},
    {ESiteFormat::GeoJson, "GeoJSON", ".geojson"},
    {ESiteFormat::Csv, "CSV", ".csv"},
}};

std::string Lower(std::string_view text)
{
  std::string lower(text);
  // The byte goes through unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SkipBlanks(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  return text;
}

// The first element's name after the prologue, comments and doctype.
std::string_view XmlRoot(std::string_view text)
{
  for (;;)
  {
    text = SkipBlanks(text);
    if (!text.starts_with('<'))
      return {};
    if (text.starts_with("<?") || text.starts_with("<!"))
    {
      // A comment ends at "-->", and any other declaration or processing instruction ends at its
      // first ">". An unterminated one gives no root.
      const std::string_view close = text.starts_with("<!--") ? "-->" : ">";
      const std::size_t end = text.find(close);
      if (end == std::string_view::npos)
        return {};
      text.remove_prefix(end + close.size());
      continue;
    }
    text.remove_prefix(1);
    std::size_t length = 0;
    while (length < text.size() && !IsBlank(text[length]) && text[length] != '>' &&
           text[length] != '/')
      ++length;
    std::string_view name = text.substr(0, length);
    // A prefixed root (kml:kml) is the same element.
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
    // The name stops at a blank, ">" or "/", so "<gpx version=...>" gives gpx.
    return name;
  }
}

// A line starting with "[" followed by a line with one of the keys.
bool LooksLikeSiteFile(std::string_view text)
{
  static constexpr std::array<std::string_view, 4> Keys = {"dec=", "deg=", "loc=", "ngr="};
  bool afterName = false;
  while (!text.empty())
  {
    // find gives npos on a last line without a newline, and min clamps that to the text's end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // Only the line right after the first "[" line decides, so a [Home] line followed by a blank
    // line is not a site file.
    if (afterName)
      return std::any_of(Keys.begin(), Keys.end(),
                         [&](std::string_view key) { return line.find(key) != line.npos; });
    afterName = line.starts_with('[');
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return false;
}

// The length of the UTF-8 sequence at text[0], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view text)
{
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned int low = 0x80;
  unsigned int high = 0xBF;
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
  {
    length = 3;
    // The second byte's range narrows after E0, ED, F0 and F4. After E0 it must be A0..BF, which
    // refuses a three-byte form of a code point below U+0800.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  }
  else if (lead >= 0xF0 && lead <= 0xF4)
  {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  }
  else
    return 0;
  // The size is checked before byte 1 is read, so a sequence cut off at the end of the text gives
  // 0.
  if (text.size() < length || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  return length;
}
} // namespace

std::string_view SiteFormatName(ESiteFormat format)
{
  return Formats[static_cast<std::size_t>(format)].Name;
}

std::string_view SiteFormatExtension(ESiteFormat format)
{
  return Formats[static_cast<std::size_t>(format)].Extension;
}

std::optional<ESiteFormat> SiteFormatOfName(std::string_view path)
{
  const std::size_t slash = path.find_last_of('/');
  const std::string_view base = slash == path.npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  // Only the last dot after the last slash counts: "sites.v2/home" has no extension, and
  // "a.tar.CSV" is CSV.
  if (dot == base.npos)
    return std::nullopt;
  const std::string extension = Lower(base.substr(dot));
  // .json is accepted as GeoJSON, but the extension written is the table's .geojson.
  if (extension == ".json")
    return ESiteFormat::GeoJson;
  for (const CFormatNames& names : Formats)
    if (extension == names.Extension)
      return names.Format;
  return std::nullopt;
}

std::optional<ESiteFormat> SiteFormatOfContent(std::string_view bytes)
{
  bytes = bytes.substr(0, SniffBytes);
  if (bytes.starts_with(ByteOrderMark))
    bytes.remove_prefix(ByteOrderMark.size());
  const std::string_view start = SkipBlanks(bytes);
  if (start.starts_with('{'))
    return ESiteFormat::GeoJson;
  if (start.starts_with('<'))
  {
    const std::string root = Lower(XmlRoot(start));
    if (root == "gpx")
      return ESiteFormat::Gpx;
    if (root == "kml")
      return ESiteFormat::Kml;
    // XML with any other root is no known format, and the site file test is not tried on it.
    return std::nullopt;
  }
  // CSV is never recognised from content, so only the site file test remains.
  if (LooksLikeSiteFile(bytes))
    return ESiteFormat::SiteFile;
  return std::nullopt;
}

std::string SiteNameTextProblem(std::string_view name)
{
  // An empty name and a name of spaces alone both give npos here, so both are "no name".
  if (name.find_first_not_of(' ') == std::string_view::npos)
    return "no name";
  for (std::size_t at = 0; at < name.size();)
  {
    const unsigned char c = static_cast<unsigned char>(name[at]);
    // Control bytes are tested before UTF-8 decoding, so tab and DEL are refused as control
    // characters.
    if (c < 0x20 || c == 0x7F)
      return "control character in the name";
    const std::size_t length = Utf8Length(name.substr(at));
    if (length == 0)
      return "name is not UTF-8 text";
    // U+FFFE and U+FFFF: UTF-8, but no XML reader takes them.
    if (length == 3 && name.substr(at, 2) == "\xEF\xBF" &&
        static_cast<unsigned char>(name[at + 2]) >= 0xBE)
      return "name is not UTF-8 text";
    at += length;
  }
  return {};
}

std::string SiteFileNameProblem(std::string_view name)
{
  if (std::string problem = SiteNameTextProblem(name); !problem.empty())
    return problem;
  if (name.size() > SiteNameMaxBytes)
    return "name longer than " + std::to_string(SiteNameMaxBytes) + " bytes";
  if (name.find(']') != name.npos)
    return "\"]\" in the name";
  return {};
}
