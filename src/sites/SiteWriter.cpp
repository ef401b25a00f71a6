/*
 * Turns site lists into text in five formats and writes files by replacement. WriteSites emits
 * Header, then one record per site that has a valid position and a name the target format allows,
 * then Footer. Each record is built from an Exported value; rejected sites go to Skipped with the
 * reason. SiteFileRecord gives the own format's two-line record. ReplaceFile writes to a temporary
 * file beside the target, syncs it and renames it over the target, so the path holds either the
 * old or the new content.
 */
#include "sites/SiteWriter.h"

#include "locator/Locator.h"
#include "locator/WholeWrites.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string CreatorName = "Vorlane";
const std::string ExtensionNamespace = "https://vorlane.org/xmlns/sites/1";
const std::string InvalidText = "Invalid";

// Fixed notation with SiteExportDecimals places, shared by every format so all of them write the
// same digits.
std::string Degrees(double value)
{
  std::array<char, 32> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                    SiteExportDecimals);
  return std::string(text.data(), result.ptr);
}

// All five XML special characters are escaped, so the result fits element text and quoted
// attributes alike.
std::string EscapeXml(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    switch (c)
    {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out += c;
    }
  return out;
}

// Quote and backslash are escaped as JSON requires; the result includes its surrounding quotes.
std::string JsonString(const std::string& text)
{
  std::string out = "\"";
  for (const char c : text)
    switch (c)
    {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    // Kept out of script blocks and HTML when the file is pasted into a page.
    case '<': out += "\\u003c"; break;
    case '>': out += "\\u003e"; break;
    case '&': out += "\\u0026"; break;
    default: out += c;
    }
  return out + '"';
}

// Quotes a field that holds a separator, quote, tab or line break, or has a blank at either end,
// doubling inner quotes: a"b,c becomes "a""b,c".
std::string CsvField(const std::string& text)
{
  const bool quote = text.find_first_of(",\";\t\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote)
    return text;
  std::string out = "\"";
  for (const char c : text)
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + '"';
}

// One site's values for all formats, computed once so that each writer only lays them out.
struct CExported
{
  std::string Name;
  double Latitude;
  double Longitude;
  std::string Locator;
  std::string Ngr; // empty off the National Grid
};

CExported Exported(const CPoint& site)
{
  CLocator location(site.GetLatitude(), site.GetLongitude());
  CExported out{site.GetName(), site.GetLatitude(), site.GetLongitude(),
                location.GetMaidenheadTextOfLength(SiteExportLocatorLength),
                location.GetGridReferenceTextOfDigits(SiteExportNgrDigits)};
  // A grid reference equal to InvalidText is dropped, so GPX, KML and GeoJSON leave out the ngr
  // item and CSV leaves that column empty.
  if (out.Ngr == InvalidText)
    out.Ngr.clear();
  return out;
}

void WriteGpx(const CExported& s, std::string& out)
{
  out += "  <wpt lat=\"" + Degrees(s.Latitude) + "\" lon=\"" + Degrees(s.Longitude) + "\">\n";
  out += "    <name>" + EscapeXml(s.Name) + "</name>\n";
  out += "    <extensions>\n      <vorlane:locator>" + s.Locator + "</vorlane:locator>\n";
  if (!s.Ngr.empty())
    out += "      <vorlane:ngr>" + s.Ngr + "</vorlane:ngr>\n";
  out += "    </extensions>\n  </wpt>\n";
}

void WriteKml(const CExported& s, std::string& out)
{
  out += "  <Placemark>\n    <name>" + EscapeXml(s.Name) + "</name>\n";
  out += "    <ExtendedData>\n      <Data name=\"locator\"><value>" + s.Locator +
         "</value></Data>\n";
  if (!s.Ngr.empty())
    out += "      <Data name=\"ngr\"><value>" + s.Ngr + "</value></Data>\n";
  out += "    </ExtendedData>\n";
  // Longitude comes first here, as in GeoJSON; GPX names its attributes instead.
  out += "    <Point><coordinates>" + Degrees(s.Longitude) + "," + Degrees(s.Latitude) +
         "</coordinates></Point>\n  </Placemark>\n";
}

void WriteGeoJson(const CExported& s, bool first, std::string& out)
{
  // The comma goes before each feature except the first. Since first comes from Written, which
  // counts only written sites, skipping the first site leaves no stray comma.
  out += first ? "\n" : ",\n";
  out += "{\"type\":\"Feature\",\"properties\":{\"name\":" + JsonString(s.Name) +
         ",\"locator\":" + JsonString(s.Locator);
  if (!s.Ngr.empty())
    out += ",\"ngr\":" + JsonString(s.Ngr);
  out += "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" + Degrees(s.Longitude) + "," +
         Degrees(s.Latitude) + "]}}";
}

void WriteCsv(const CExported& s, std::string& out)
{
  out += CsvField(s.Name) + "," + Degrees(s.Latitude) + "," + Degrees(s.Longitude) + "," +
         s.Locator + "," + s.Ngr + "\n";
}

std::string Header(ESiteFormat format)
{
  switch (format)
  {
  case ESiteFormat::SiteFile:
    return "Sites written by " + CreatorName +
           ". Each site is a [name] line followed by its key line.\n\n";
  case ESiteFormat::Gpx:
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"" +
           CreatorName +
           "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:vorlane=\"" +
           ExtensionNamespace + "\">\n";
  case ESiteFormat::Kml:
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
  case ESiteFormat::GeoJson:
    return "{\"type\":\"FeatureCollection\",\"features\":[";
  case ESiteFormat::Csv:
    return "name,latitude,longitude,locator,ngr\n";
  }
  // Reached for any format value without a case above.
  return {};
}

std::string Footer(ESiteFormat format)
{
  switch (format)
  {
  case ESiteFormat::Gpx:
    return "</gpx>\n";
  case ESiteFormat::Kml:
    return "</Document>\n</kml>\n";
  case ESiteFormat::GeoJson:
    return "\n]}\n";
  default:
    return {};
  }
}
} // namespace

std::string SiteFileRecord(const std::string& name, double latitude, double longitude)
{
  // Hemisphere letters carry the sign: latitude -33.5 and longitude 151.25 give dec= 33.5 S 151.25
  // E, each number with SiteExportDecimals places. This is the dec= notation that CSiteList reads
  // back.
  return "[" + name + "]\ndec=" + Degrees(std::fabs(latitude)) + (latitude < 0 ? " S " : " N ") +
         Degrees(std::fabs(longitude)) + (longitude < 0 ? " W" : " E") + "\n";
}

CSiteWrite WriteSites(const std::vector<CPoint>& sites, ESiteFormat format)
{
  CSiteWrite write;
  write.Text = Header(format);
  for (const CPoint& site : sites)
  {
    const std::string name = site.GetName();
    if (!CLocator(site.GetLatitude(), site.GetLongitude()).IsValid())
    {
      write.Skipped.push_back(name + ": no valid position");
      continue;
    }
    // The own format uses its stricter name rule, since the name must sit between the brackets of
    // a name line.
    const std::string problem =
        format == ESiteFormat::SiteFile ? SiteFileNameProblem(name) : SiteNameTextProblem(name);
    if (!problem.empty())
    {
      write.Skipped.push_back(name + ": " + problem);
      continue;
    }
    const CExported exported = Exported(site);
    switch (format)
    {
    case ESiteFormat::SiteFile:
      write.Text += SiteFileRecord(name, exported.Latitude, exported.Longitude);
      break;
    case ESiteFormat::Gpx:
      WriteGpx(exported, write.Text);
      break;
    case ESiteFormat::Kml:
      WriteKml(exported, write.Text);
      break;
    case ESiteFormat::GeoJson:
      WriteGeoJson(exported, write.Written == 0, write.Text);
      break;
    case ESiteFormat::Csv:
      WriteCsv(exported, write.Text);
      break;
    }
    ++write.Written;
  }
  write.Text += Footer(format);
  return write;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error)
{
  std::string temporary = path + ".XXXXXX";
  // mkstemp fills in the X's with a unique suffix and creates the file, so nothing existing is
  // overwritten. Being beside path keeps the later rename on one file system.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
  {
    error = std::string("cannot make a new file beside it: ") + std::strerror(errno);
    return false;
  }
  // mkstemp makes it 0600; a site list is as readable as any other file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  bool ok = WriteWhole(fd, bytes);
  // The data reaches the disk before the name points at it.
  ok = ok && ::fsync(fd) == 0;
  // Saved because close can change errno, so a write or sync failure is reported with its own
  // cause.
  const int savedErrno = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
    return true;
  // errno belongs to rename when writing succeeded, else the saved value is used; the temporary is
  // removed and path keeps its old content.
  error = std::string("cannot be written: ") + std::strerror(ok ? errno : savedErrno);
  ::unlink(temporary.c_str());
  return false;
}
