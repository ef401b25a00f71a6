#include "terrain/Gtopo30Grid.h"

#include "terrain/TileFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

// clang-format off
const std::array<CTileInfo, TileCount> TileCatalogue = {{
  {"UKMAP",       48.0, 62.0,  -12.0,    6.0},
  {"EUModified",  37.5, 70.0,  -20.0,   20.0},
  {"W020N90",     40.0, 90.0,  -20.0,   20.0},
  {"W180N90",     40.0, 90.0, -180.0, -140.0},
  {"W140N90",     40.0, 90.0, -140.0, -100.0},
  {"W100N90",     40.0, 90.0, -100.0,  -60.0},
  {"W060N90",     40.0, 90.0,  -60.0,  -20.0},
  {"E020N90",     40.0, 90.0,   20.0,   60.0},
  {"E060N90",     40.0, 90.0,   60.0,  100.0},
  {"E100N90",     40.0, 90.0,  100.0,  140.0},
  {"E140N90",     40.0, 90.0,  140.0,  180.0},
  {"W180N40",    -10.0, 40.0, -180.0, -140.0},
  {"W140N40",    -10.0, 40.0, -140.0, -100.0},
  {"W100N40",    -10.0, 40.0, -100.0,  -60.0},
  {"W060N40",    -10.0, 40.0,  -60.0,  -20.0},
  {"W020N40",    -10.0, 40.0,  -20.0,   20.0},
  {"E020N40",    -10.0, 40.0,   20.0,   60.0},
  {"E060N40",    -10.0, 40.0,   60.0,  100.0},
  {"E100N40",    -10.0, 40.0,  100.0,  140.0},
  {"E140N40",    -10.0, 40.0,  140.0,  180.0},
  {"W180S10",    -60.0, -10.0, -180.0, -140.0},
  {"W140S10",    -60.0, -10.0, -140.0, -100.0},
  {"W100S10",    -60.0, -10.0, -100.0,  -60.0},
  {"W060S10",    -60.0, -10.0,  -60.0,  -20.0},
  {"W020S10",    -60.0, -10.0,  -20.0,   20.0},
  {"E020S10",    -60.0, -10.0,   20.0,   60.0},
  {"E060S10",    -60.0, -10.0,   60.0,  100.0},
  {"E100S10",    -60.0, -10.0,  100.0,  140.0},
  {"E140S10",    -60.0, -10.0,  140.0,  180.0},
  {"W180S60",    -90.0, -60.0, -180.0, -120.0},
  {"W120S60",    -90.0, -60.0, -120.0,  -60.0},
  {"W060S60",    -90.0, -60.0,  -60.0,    0.0},
  {"W000S60",    -90.0, -60.0,    0.0,   60.0},
  {"E060S60",    -90.0, -60.0,   60.0,  120.0},
  {"E120S60",    -90.0, -60.0,  120.0,  180.0},
}};
// clang-format on

namespace
{

constexpr double PoleLatitude = 90.0;        // degrees
constexpr double HalfTurn = 180.0;           // degrees
constexpr double FullTurn = 360.0;           // degrees

// Beyond this many turns the longitude is first reduced with fmod, so that a
// huge or infinite value cannot keep the turn-by-turn loop going for ever.
constexpr double LongitudeLoopLimit = 4.0 * FullTurn; // degrees

bool ParseInteger(const std::string& text, int& value)
{
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes no leading '+', but a header may carry one.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
    ++first;
  int parsed = 0;
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end != last)
    return false; // the field keeps its value: from_chars may take a prefix
  value = parsed;
  return true;
}

// An optionally signed decimal with an optional fraction and exponent; no
// hexadecimal, no "inf" or "nan".
bool IsDecimalReal(const std::string& text)
{
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isDigit = [&](std::size_t k) {
    return k < n && std::isdigit(static_cast<unsigned char>(text[k])) != 0;
  };
  if (i < n && (text[i] == '+' || text[i] == '-'))
    ++i;
  std::size_t digits = 0;
  while (isDigit(i)) { ++i; ++digits; }
  if (i < n && text[i] == '.')
  {
    ++i;
    while (isDigit(i)) { ++i; ++digits; }
  }
  if (digits == 0)
    return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E'))
  {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    if (!isDigit(i))
      return false;
    while (isDigit(i))
      ++i;
  }
  return i == n;
}

bool ParseReal(const std::string& text, double& value)
{
  if (!IsDecimalReal(text))
    return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+')
    ++first;
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end != last || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

// Reads the next run of non-space characters; false at end of file or error.
bool ReadWord(std::FILE* file, std::string& word)
{
  word.clear();
  int c;
  while ((c = std::getc(file)) != EOF && std::isspace(c))
  {
  }
  if (c == EOF)
    return false;
  do
  {
    word.push_back(static_cast<char>(c));
  } while ((c = std::getc(file)) != EOF && !std::isspace(c));
  return true;
}

// Opens a regular file for reading; anything else (a folder, a FIFO, a device,
// a dangling link) counts as a file that cannot be opened. The open never
// waits: a FIFO opened plainly blocks until a writer appears.
std::FILE* OpenForReading(const std::string& path)
{
  const int fd = OpenRegularFile(AT_FDCWD, path);
  if (fd < 0)
    return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
  {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr)
    ::close(fd);
  return file;
}

} // namespace

CTerrainHeaderError::CTerrainHeaderError(const std::string& headerPath,
                                         const std::string& key,
                                         const std::string& text)
  : std::runtime_error("Terrain header " + headerPath + ": '" + text +
                       "' is not a valid number for " + key),
    Path(headerPath), Text(text)
{
}

bool CTerrainHeader::HasUsableGrid() const
{
  return std::isfinite(XDim) && XDim > 0.0 && std::isfinite(YDim) && YDim > 0.0 &&
         NRows > 0 && NCols > 0 &&
         static_cast<std::int64_t>(TotalRowBytes) >=
           static_cast<std::int64_t>(GridPointBytes) * NCols;
}

namespace
{

void ReadHeaderFields(std::FILE* file, const std::string& path, CTerrainHeader& header)
{
  struct CCloseOnExit
  {
    std::FILE* File;
    ~CCloseOnExit() { std::fclose(File); }
  } closer{file};

  auto storeInt = [&](const std::string& key, const std::string& text, int& field) {
    if (!ParseInteger(text, field))
      throw CTerrainHeaderError(path, key, text);
  };
  auto storeReal = [&](const std::string& key, const std::string& text, double& field) {
    if (!ParseReal(text, field))
      throw CTerrainHeaderError(path, key, text);
  };

  std::string key;
  std::string value;
  while (ReadWord(file, key))
  {
    // A key at the very end of the file is paired with itself, so a field
    // key there fails as a number rather than being silently dropped.
    if (!ReadWord(file, value))
      value = key;

    if (key == "NROWS") storeInt(key, value, header.NRows);
    else if (key == "NCOLS") storeInt(key, value, header.NCols);
    else if (key == "TOTALROWBYTES") storeInt(key, value, header.TotalRowBytes);
    else if (key == "NODATA") storeInt(key, value, header.NoData);
    else if (key == "ULXMAP") storeReal(key, value, header.UlxMap);
    else if (key == "ULYMAP") storeReal(key, value, header.UlyMap);
    else if (key == "XDIM") storeReal(key, value, header.XDim);
    else if (key == "YDIM") storeReal(key, value, header.YDim);
    // Every other key, NBITS and the like included, is skipped with its value.
  }
}

} // namespace

bool ReadTerrainHeader(const std::string& path, CTerrainHeader& header)
{
  std::FILE* file = OpenForReading(path);
  if (file == nullptr)
    return false;
  ReadHeaderFields(file, path, header);
  return true;
}

void NormaliseTerrainPosition(double& latitude, double& longitude)
{
  while (latitude > PoleLatitude)
  {
    latitude = HalfTurn - latitude;
    longitude -= HalfTurn;
  }
  while (latitude < -PoleLatitude)
  {
    latitude = -HalfTurn - latitude;
    longitude -= HalfTurn;
  }
  if (!std::isfinite(longitude))
    return; // finds no tile; the loops below would never end
  if (std::fabs(longitude) > LongitudeLoopLimit)
    longitude = std::fmod(longitude, FullTurn);
  while (longitude > HalfTurn)
    longitude -= FullTurn;
  while (longitude < -HalfTurn)
    longitude += FullTurn;
}
