/*
 * Reads sites from CSV text into a CSiteFileRead. It skips a byte order mark, picks the separator
 * from the header line and finds the name and position columns by their header names. CCsvScanner
 * then yields one record at a time, with quoted fields that may span lines, and each record
 * becomes a site or a skip message naming the line it started on. A position comes from degree
 * columns when both latitude and longitude are named, and otherwise from one location column.
 */
#include "sites/SiteReaderParts.h"

#include "locator/TextScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace
{
const std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<char, 3> Delimiters = {',', ';', '\t'};
// Header names, compared lower-cased, blanks and underscores removed.
constexpr std::array<std::string_view, 3> NameHeaders = {"name", "sitename", "site"};
constexpr std::array<std::string_view, 2> LatitudeHeaders = {"latitude", "lat"};
constexpr std::array<std::string_view, 4> LongitudeHeaders = {"longitude", "lon", "long", "lng"};
constexpr std::array<std::string_view, 9> LocationHeaders = {
    "location", "locator", "position", "ngr",        "gridreference",
    "gridref",  "grid",    "loc",      "maidenhead"};
constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);
// A row of more fields than this is no site row; it also bounds the work
// a line of separators alone can cause.
constexpr std::size_t MaxFields = 256;

// One record of fields, quotes undone ("" inside quotes is one "). Returns
// false at the end of the text.
class CCsvScanner
{
public:
  CCsvScanner(std::string_view text, char delimiter) : Text(text), Delimiter(delimiter) {}

  bool Next(std::vector<std::string>& fields, std::size_t& line, bool& tooMany)
  {
    fields.clear();
    tooMany = false;
    if (At >= Text.size())
      return false;
    // The line is taken before reading, so a record whose quoted field spans lines still reports
    // the line it began on.
    line = Line;
    std::string field;
    bool quoted = false;
    while (At < Text.size())
    {
      const char c = Text[At++];
      if (quoted)
      {
        // Inside quotes, two quotes stand for one, so "a""b" gives a"b. A quote followed by
        // anything else ends the quoting.
        if (c == '"' && At < Text.size() && Text[At] == '"')
        {
          field += '"';
          ++At;
        }
        else if (c == '"')
          quoted = false;
        else
        {
          Line += c == '\n';
          field += c;
        }
      }
      else if (c == '"')
        quoted = WasQuoted = true;
      else if (c == Delimiter)
        Push(fields, field, tooMany);
      else if (c == '\n')
      {
        ++Line;
        break;
      }
      else if (c != '\r')
        field += c;
    }
    // The last field is pushed even when it is empty. An empty line therefore gives one empty
    // field, which callers treat as blank, and text ending without a newline still closes its
    // record.
    Push(fields, field, tooMany);
    return true;
  }

private:
  // Blanks round a field go, but a quoted field is kept as written.
  void Push(std::vector<std::string>& fields, std::string& field, bool& tooMany)
  {
    // Fields past MaxFields are only flagged, and the scan still runs to the end of the record, so
    // the next call starts on the next record.
    if (fields.size() < MaxFields)
      fields.push_back(WasQuoted ? field : std::string(TrimAsciiBlanks(field)));
    else
      tooMany = true;
    field.clear();
    // The flag is per field: a quote anywhere in a field keeps that field's blanks.
    WasQuoted = false;
  }

  std::string_view Text;
  char Delimiter;
  std::size_t At = 0;
  std::size_t Line = 1;
  bool WasQuoted = false;
};

// Hyphens are dropped too, so "Grid-Ref" and "grid_ref" both give "gridref".
std::string HeaderKey(std::string_view header)
{
  std::string key;
  for (const char c : TrimAsciiBlanks(header))
    if (c != ' ' && c != '_' && c != '-')
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The first header of the names, in the order of names; NoColumn when none.
template <std::size_t N>
std::size_t FindColumn(const std::vector<std::string>& headers,
                       const std::array<std::string_view, N>& names)
{
  // Names are tried in their own order, not the headers' order: with headers site,name the name
  // column is 1, because "name" comes before "site".
  for (const std::string_view name : names)
    for (std::size_t i = 0; i < headers.size(); ++i)
      if (HeaderKey(headers[i]) == name)
        return i;
  return NoColumn;
}

// The separator the header line uses most, outside quotes.
char DelimiterOf(std::string_view text)
{
  const std::string_view header = text.substr(0, text.find('\n'));
  char best = ',';
  std::size_t bestCount = 0;
  for (const char delimiter : Delimiters)
  {
    std::size_t count = 0;
    bool quoted = false;
    for (const char c : header)
    {
      // Each quote flips the state, so separators inside a quoted header are not counted.
      quoted ^= c == '"';
      count += !quoted && c == delimiter;
    }
    // Strict greater-than keeps the earlier separator on a tie, and keeps comma when none occur.
    // For name;lat;lon there are 2 semicolons against no commas or tabs, so ';' wins.
    if (count > bestCount)
    {
      best = delimiter;
      bestCount = count;
    }
  }
  return best;
}

// Locale-free: a comma is never a decimal point here.
bool ReadDegrees(std::string_view text, double& value)
{
  text = TrimAsciiBlanks(text);
  // std::from_chars takes no leading plus, so it is removed first. The whole text must be
  // consumed, so "51,5" fails instead of reading 51.
  if (text.starts_with('+'))
    text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

bool ReadAnyNotation(std::string_view text, double& latitude, double& longitude)
{
  // The first notation that gives a valid CLocator is used, and the later ones are not tried.
  for (const int format : {LocatorFormatMaidenhead, LocatorFormatGridReference,
                           LocatorFormatDecimal, LocatorFormatDms})
  {
    const CLocator location{std::string(text), format};
    if (location.IsValid())
    {
      latitude = location.GetLatitude();
      longitude = location.GetLongitude();
      return true;
    }
  }
  return false;
}

struct CColumns
{
  std::size_t Name = 0;
  std::size_t Latitude = NoColumn;
  std::size_t Longitude = NoColumn;
  std::size_t Location = NoColumn; // used when there are no degree columns
};

// The columns the header names, or the reason there are none to use.
std::string FindColumns(const std::vector<std::string>& headers, CColumns& columns)
{
  columns.Name = FindColumn(headers, NameHeaders);
  if (columns.Name == NoColumn)
    return "CSV header has no name column";
  columns.Latitude = FindColumn(headers, LatitudeHeaders);
  columns.Longitude = FindColumn(headers, LongitudeHeaders);
  // Both degree columns are needed. When only one is found, both are dropped and a location column
  // is looked for instead.
  if (columns.Latitude != NoColumn && columns.Longitude != NoColumn)
    return {};
  columns.Latitude = columns.Longitude = NoColumn;
  // With two headers Name is 0 or 1, so 1 - Name is the other column: Site,Square gives location
  // column 1.
  columns.Location = FindColumn(headers, LocationHeaders);
  // A name and one more column: that column is the location, whatever its header.
  if (columns.Location == NoColumn && headers.size() == 2)
    columns.Location = 1 - columns.Name;
  if (columns.Location == NoColumn)
    return "CSV header has neither latitude and longitude columns nor a location column";
  return {};
}
} // namespace

void ReadCsvSites(std::string_view bytes, const CSiteNotationReader& notation, CSiteFileRead& read)
{
  if (bytes.starts_with(ByteOrderMark))
    bytes.remove_prefix(ByteOrderMark.size());
  CCsvScanner scanner(bytes, DelimiterOf(bytes));
  std::vector<std::string> fields;
  std::size_t line = 0;
  bool tooMany = false;
  // Blank lines before the header are passed over.
  bool haveHeader = false;
  // A blank line scans as one empty field, so the first other record is the header.
  while (!haveHeader && scanner.Next(fields, line, tooMany))
    haveHeader = !(fields.size() == 1 && TrimAsciiBlanks(fields[0]).empty());
  if (!haveHeader)
  {
    read.Error = "empty CSV file";
    return;
  }
  CColumns columns;
  if (std::string why = FindColumns(fields, columns); !why.empty())
  {
    read.Error = why;
    return;
  }
  // Rows must reach the rightmost column in use: name 0, latitude 3 and longitude 4 give needed 5.
  std::size_t needed = columns.Name + 1;
  for (const std::size_t column : {columns.Latitude, columns.Longitude, columns.Location})
    if (column != NoColumn)
      needed = std::max(needed, column + 1);

  while (scanner.Next(fields, line, tooMany))
  {
    if (fields.size() == 1 && TrimAsciiBlanks(fields[0]).empty())
      continue;
    const std::string where = "line " + std::to_string(line);
    // The limit is checked only when a further non-blank row arrives, so a file of exactly
    // SiteFileMaxSites sites is not marked truncated. Rows after the limit are not read.
    if (read.Sites.size() >= SiteFileMaxSites)
    {
      read.Truncated = true;
      return;
    }
    if (tooMany || fields.size() < needed)
    {
      read.Skip(where + (tooMany ? ": too many fields" : ": too few fields"));
      continue;
    }
    const std::string& name = fields[columns.Name];
    double latitude = 0.0;
    double longitude = 0.0;
    bool positioned = false;
    if (columns.Location != NoColumn)
    {
      const std::string_view text = TrimAsciiBlanks(fields[columns.Location]);
      // When a notation reader is given, it alone reads the location column; without one, each
      // known notation is tried.
      positioned = notation ? notation(text, latitude, longitude)
                            : ReadAnyNotation(text, latitude, longitude);
    }
    else
      positioned = ReadDegrees(fields[columns.Latitude], latitude) &&
                   ReadDegrees(fields[columns.Longitude], longitude);
    // The position is checked before the name, so a row that fails both is reported as having no
    // usable position.
    if (!positioned || !IsSitePosition(latitude, longitude))
    {
      read.Skip(where + ": no usable position");
      continue;
    }
    if (std::string problem = SiteNameTextProblem(name); !problem.empty())
    {
      read.Skip(where + ": " + problem);
      continue;
    }
    // Sites from CSV get tag 0, and the name stays as the scanner gave it: trimmed unless it was
    // quoted.
    read.Sites.emplace_back(name, CLocator(latitude, longitude), 0);
  }
}
