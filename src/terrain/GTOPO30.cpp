#include "terrain/GTOPO30.h"

#include "terrain/TileFile.h"
#include "terrain/GridInterpolation.h"

#include <algorithm>
#include <dirent.h>
#include <vector>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// clang-format off
const std::array<TileInfo, TileCount> TileCatalogue = {{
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

const std::string HeaderExtension = ".HDR";
const std::string GridExtension = ".DEM";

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

// Whether OpenForReading would succeed for the name (relative to an open
// folder, or a whole path with AT_FDCWD), without making a stream.
bool CanOpenForReading(int folderFd, const std::string& name)
{
  const int fd = OpenRegularFile(folderFd, name);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

std::string LowerCase(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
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

CGTOPO30::CGTOPO30(const std::string& directory) : Directory(directory)
{
  ProbeTiles();
}

CGTOPO30::~CGTOPO30()
{
  CloseGrid();
}

void CGTOPO30::CloseGrid()
{
  if (GridFile != nullptr)
  {
    std::fclose(GridFile);
    GridFile = nullptr;
  }
}

bool CGTOPO30::IsAvailable(int index) const
{
  return index >= 0 && index < TileCount && Available[index];
}

std::string CGTOPO30::TileFileName(int index, const std::string& extension) const
{
  return Directory + "/" + TileCatalogue[index].Name + extension;
}

std::FILE* CGTOPO30::OpenTileFile(int index, const std::string& extension,
                                  std::string* pathOut) const
{
  // Tiles are often unpacked with lower-case names; the catalogue spelling
  // is tried first so that an exact match always wins.
  std::string path = TileFileName(index, extension);
  std::FILE* file = OpenForReading(path);
  if (file == nullptr)
  {
    path = Directory + "/" + LowerCase(TileCatalogue[index].Name + extension);
    file = OpenForReading(path);
  }
  if (file != nullptr && pathOut != nullptr)
    *pathOut = path;
  return file;
}

void CGTOPO30::ProbeTiles()
{
  // One listing of the folder is far cheaper than two failed opens per
  // catalogue tile, and the probe runs on every keystroke.
  if (!ProbeByListing())
  {
    for (int index = 0; index < TileCount; ++index)
      Available[index] =
        CanOpenTileFile(index, HeaderExtension) && CanOpenTileFile(index, GridExtension);
  }
  AnyAvailable = std::find(Available.begin(), Available.end(), true) != Available.end();
}

bool CGTOPO30::ProbeByListing()
{
  DIR* folder = opendir(Directory.c_str());
  if (folder == nullptr)
    return false;
  struct CEntry
  {
    std::string Name;
    unsigned char Type; // DT_REG, DT_LNK, ...; DT_UNKNOWN where the folder does not say
  };
  std::vector<CEntry> entries;
  while (const dirent* entry = readdir(folder))
    entries.push_back({entry->d_name, entry->d_type});
  // Names are checked relative to the open folder: no path to resolve again.
  struct CCloseOnExit
  {
    DIR* Folder;
    ~CCloseOnExit() { closedir(Folder); }
  } closer{folder};
  const int folderFd = ::dirfd(folder);

  // A listed name may still be a dangling link, a folder or a FIFO. The
  // listing's file type settles most names without a call: a folder or a
  // FIFO is out, a plain file needs only a read permission check; links and
  // untyped entries are opened to tell.
  auto readable = [&](const std::string& name) {
    for (const std::string& spelling : {name, LowerCase(name)})
    {
      const auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const CEntry& e) { return e.Name == spelling; });
      if (found == entries.end())
        continue;
      if (found->Type == DT_REG ? ::faccessat(folderFd, spelling.c_str(), R_OK, 0) == 0
          : found->Type == DT_LNK || found->Type == DT_UNKNOWN
            ? CanOpenForReading(folderFd, spelling)
            : false)
        return true;
    }
    return false;
  };
  for (int index = 0; index < TileCount; ++index)
  {
    const std::string base = TileCatalogue[index].Name;
    Available[index] = readable(base + HeaderExtension) && readable(base + GridExtension);
  }
  return true;
}

bool CGTOPO30::CanOpenTileFile(int index, const std::string& extension) const
{
  // The same two spellings as OpenTileFile, in the same order.
  return CanOpenForReading(AT_FDCWD, TileFileName(index, extension)) ||
         CanOpenForReading(AT_FDCWD,
                           Directory + "/" + LowerCase(TileCatalogue[index].Name + extension));
}

int CGTOPO30::FindTile(double latitude, double longitude) const
{
  if (!AnyAvailable) // the usual case without tiles: skip the catalogue walk
    return -1;
  for (int index = 0; index < TileCount; ++index)
  {
    const TileInfo& tile = TileCatalogue[index];
    if (Available[index] && tile.LatMin <= latitude && latitude < tile.LatMax &&
        tile.LonMin <= longitude && longitude < tile.LonMax)
      return index;
  }
  return -1;
}

bool CGTOPO30::ReadHeader(const std::string& path)
{
  std::FILE* file = OpenForReading(path);
  if (file == nullptr)
    return false;
  ReadHeaderFrom(file, path);
  return true;
}

void CGTOPO30::ReadHeaderFrom(std::FILE* file, const std::string& path)
{
  struct CloseOnExit
  {
    std::FILE* File;
    ~CloseOnExit() { std::fclose(File); }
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

    if (key == "NROWS") storeInt(key, value, Header.NRows);
    else if (key == "NCOLS") storeInt(key, value, Header.NCols);
    else if (key == "TOTALROWBYTES") storeInt(key, value, Header.TotalRowBytes);
    else if (key == "NODATA") storeInt(key, value, Header.NoData);
    else if (key == "ULXMAP") storeReal(key, value, Header.UlxMap);
    else if (key == "ULYMAP") storeReal(key, value, Header.UlyMap);
    else if (key == "XDIM") storeReal(key, value, Header.XDim);
    else if (key == "YDIM") storeReal(key, value, Header.YDim);
    // Every other key, NBITS and the like included, is skipped with its value.
  }
}

void CGTOPO30::NormalisePosition(double& latitude, double& longitude)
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

int CGTOPO30::LookupGridPoint(double& latitude, double& longitude)
{
  const int tile = FindTile(latitude, longitude);
  if (tile < 0)
    return NoHeight;

  if (tile != CurrentTile)
  {
    std::string headerPath;
    std::FILE* header = OpenTileFile(tile, HeaderExtension, &headerPath);
    if (header == nullptr)
      return NoHeight;
    try
    {
      ReadHeaderFrom(header, headerPath);
    }
    catch (const CTerrainHeaderError&)
    {
      // Some fields may already hold the bad header's values; the loaded
      // grid must not be read with them.
      CloseGrid();
      CurrentTile = -1;
      throw;
    }

    CloseGrid();
    CurrentTile = -1;
    GridFile = OpenTileFile(tile, GridExtension, nullptr);
    if (GridFile == nullptr)
      return NoHeight;
    CurrentTile = tile;
  }
  return ReadGridPoint(latitude, longitude);
}

int CGTOPO30::ReadGridPoint(double& latitude, double& longitude)
{
  if (GridFile == nullptr || !Header.HasUsableGrid())
    return NoHeight;

  std::int64_t offset = 0;
  if (!LocateGridPoint(Header, latitude, longitude, offset))
    return NoHeight;
  if (offset > std::numeric_limits<long>::max() ||
      std::fseek(GridFile, static_cast<long>(offset), SEEK_SET) != 0)
    return NoHeight;
  unsigned char bytes[GridPointBytes] = {0, 0};
  if (std::fread(bytes, 1, sizeof bytes, GridFile) != sizeof bytes)
    return NoHeight; // beyond the end of a short grid file
  return GridPointValue(bytes);
}

int CGTOPO30::GetHeight(double latitude, double longitude, bool interpolate)
{
  double lat = latitude;
  double lon = longitude;
  NormalisePosition(lat, lon);
  if (!interpolate)
    return LookupGridPoint(lat, lon);
  CCellDiagonal diagonal;
  return InterpolateGridHeight(lat, lon, Header, diagonal, [this](double& pointLat, double& pointLon) {
    return LookupGridPoint(pointLat, pointLon);
  });
}
