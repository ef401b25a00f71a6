#include "terrain/FineTile.h"

#include "terrain/TileFile.h"

#include "datum/Ostn15.h"
#include "dynload/GdalApi.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <utility>
#include <cerrno>
#include <string_view>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Tile names are tested for every entry of the folder on every keystroke, so
// they are matched by hand rather than by a regular expression.
constexpr std::string_view SrtmExtension = ".hgt";
constexpr std::string_view ZipExtension = ".zip";
constexpr std::size_t SrtmStemLength = 7; // N51W001

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
  if (text.size() < suffix.size())
    return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(),
                    [](char a, char b) { return Lower(a) == b; });
}

constexpr int SrtmSizes[] = {1201, 3601};  // posts a side: 3 and 1 arc-second tiles
constexpr float SrtmVoid = -32768.0f;
constexpr double MinLatitude = -90.0;       // degrees
constexpr double MaxLatitude = 90.0;
constexpr double MinLongitude = -180.0;
constexpr double MaxLongitude = 180.0;
// Tiles may reach half a post past the poles and the date line.
constexpr double EdgeSlack = 1.0 / 60.0;    // degrees
constexpr std::int64_t MaxPosts = MaxFineTilePosts;

void InstallOpenFiles();

// GDAL's block cache: tiles are read whole or row by row, so blocks are
// seldom read twice; the whole-tile cache holds the posts.
constexpr std::int64_t GdalCacheBytes = std::int64_t{32} << 20;

// Only the two readers tiles need, and the file names they read tiles by
// (below): no plugins are loaded, nothing else of GDAL's is set up. The
// driver calls do nothing when the driver is already there. False, with
// the reason, when GDAL cannot be loaded.
bool RegisterDrivers(std::string& reason)
{
  if (LoadGdal(reason) == nullptr)
    return false;
  static std::once_flag once;
  std::call_once(once, [] {
    Gdal().GDALRegister_GTiff();
    Gdal().GDALRegister_SRTMHGT();
    Gdal().GDALRegister_AAIGrid();
    InstallOpenFiles();
    // GDAL's own block cache counts against the process's memory bound.
    Gdal().GDALSetCacheMax64(GdalCacheBytes);
  });
  return true;
}

const std::string ZipSuffix = ".zip";

bool EndsWithZip(const std::string& name)
{
  if (name.size() < ZipSuffix.size())
    return false;
  std::string tail = name.substr(name.size() - ZipSuffix.size());
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ZipSuffix;
}

// While alive, GDAL prints nothing and looks at no file but the one opened:
// no side-car .aux.xml (which could be a FIFO) is ever touched. Every error
// GDAL reports meanwhile is counted: some of its reads (a zipped file that
// fails to inflate) report the failure only there and still return success.
class CQuietGdal
{
public:
  CQuietGdal()
  {
    Gdal().CPLPushErrorHandlerEx(Count, this);
    const char* old = Gdal().CPLGetThreadLocalConfigOption("GDAL_PAM_ENABLED", nullptr);
    HadPam = old != nullptr;
    if (HadPam)
      OldPam = old;
    Gdal().CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO");
  }
  ~CQuietGdal()
  {
    Gdal().CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", HadPam ? OldPam.c_str() : nullptr);
    Gdal().CPLErrorReset();
    Gdal().CPLPopErrorHandler();
  }
  CQuietGdal(const CQuietGdal&) = delete;
  CQuietGdal& operator=(const CQuietGdal&) = delete;

  // An error was reported since this object was made.
  bool Failed() const { return Failures > 0; }

private:
  static void CPL_STDCALL Count(CPLErr level, CPLErrorNum, const char*)
  {
    if (level >= CE_Failure)
      if (auto* self = static_cast<CQuietGdal*>(Gdal().CPLGetErrorHandlerUserData()))
        ++self->Failures;
  }

  bool HadPam = false;
  std::string OldPam;
  int Failures = 0;
};

const std::string CannotBeRead = "cannot be read";
// The largest zipped SRTM tile unpacked into memory: a 1 arc-second tile is
// 25 MiB; anything far larger under such a name is no tile.
constexpr vsi_l_offset MaxSrtmBytes = vsi_l_offset{64} << 20;

// GDAL reads tile files through this prefix only: each name under it stands
// for a file opened here (/vsivorlane/SERIAL/NAME, the tile's own name last,
// as GDAL's SRTM reader goes by it), and no other name opens anything.
const std::string OpenFilesPrefix = "/vsivorlane/";

class COpenFiles
{
public:
  static COpenFiles& Get()
  {
    static COpenFiles files;
    return files;
  }
  std::string Add(int fd, const std::string& file)
  {
    const std::lock_guard<std::mutex> lock(Mutex);
    const std::string name = OpenFilesPrefix + std::to_string(NextSerial++) + "/" + file;
    Fds.emplace(name, fd);
    return name;
  }
  void Remove(const std::string& name)
  {
    const std::lock_guard<std::mutex> lock(Mutex);
    Fds.erase(name);
  }
  // A descriptor of its own on the file the name stands for, or -1. GDAL
  // hands the name on without the prefix.
  int Duplicate(const char* name)
  {
    const std::lock_guard<std::mutex> lock(Mutex);
    const auto found = Fds.find(std::string_view(name).starts_with(OpenFilesPrefix)
                                  ? std::string(name)
                                  : OpenFilesPrefix + name);
    return found == Fds.end() ? -1 : ::fcntl(found->second, F_DUPFD_CLOEXEC, 0);
  }

private:
  std::mutex Mutex;
  std::unordered_map<std::string, int> Fds;
  unsigned long long NextSerial = 0;
};

// One read of a file opened here, at its own position.
struct COpenFileRead
{
  int Fd;
  vsi_l_offset Position = 0;
  bool AtEnd = false;
};

int StatOpenFile(void*, const char* name, VSIStatBufL* status, int)
{
  const int fd = COpenFiles::Get().Duplicate(name);
  if (fd < 0)
    return -1;
  struct stat info;
  const bool ok = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (!ok)
    return -1;
  std::memset(status, 0, sizeof *status);
  status->st_mode = info.st_mode;
  status->st_size = info.st_size;
  status->st_mtime = info.st_mtime;
  return 0;
}

void* OpenOpenFile(void*, const char* name, const char* access)
{
  if (access == nullptr || access[0] != 'r' || std::strchr(access, '+') != nullptr)
    return nullptr;
  const int fd = COpenFiles::Get().Duplicate(name);
  return fd < 0 ? nullptr : new COpenFileRead{fd};
}

vsi_l_offset TellOpenFile(void* file)
{
  return static_cast<COpenFileRead*>(file)->Position;
}

int SeekOpenFile(void* file, vsi_l_offset offset, int whence)
{
  auto* read = static_cast<COpenFileRead*>(file);
  struct stat info;
  if (whence == SEEK_SET)
    read->Position = offset;
  else if (whence == SEEK_CUR)
    read->Position += offset;
  else if (whence == SEEK_END && ::fstat(read->Fd, &info) == 0)
    read->Position = static_cast<vsi_l_offset>(info.st_size) + offset;
  else
    return -1;
  read->AtEnd = false;
  return 0;
}

size_t ReadOpenFile(void* file, void* buffer, size_t size, size_t count)
{
  auto* read = static_cast<COpenFileRead*>(file);
  if (size == 0 || count == 0)
    return 0;
  const size_t wanted = size * count;
  size_t done = 0;
  while (done < wanted)
  {
    const ssize_t got = ::pread(read->Fd, static_cast<char*>(buffer) + done, wanted - done,
                                static_cast<off_t>(read->Position + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += static_cast<size_t>(got);
  }
  read->Position += done;
  read->AtEnd = done < wanted;
  return done / size;
}

int EofOpenFile(void* file)
{
  return static_cast<COpenFileRead*>(file)->AtEnd ? 1 : 0;
}

int CloseOpenFile(void* file)
{
  auto* read = static_cast<COpenFileRead*>(file);
  ::close(read->Fd);
  delete read;
  return 0;
}

void InstallOpenFiles()
{
  VSIFilesystemPluginCallbacksStruct* callbacks = Gdal().VSIAllocFilesystemPluginCallbacksStruct();
  callbacks->stat = StatOpenFile;
  callbacks->open = OpenOpenFile;
  callbacks->tell = TellOpenFile;
  callbacks->seek = SeekOpenFile;
  callbacks->read = ReadOpenFile;
  callbacks->eof = EofOpenFile;
  callbacks->close = CloseOpenFile;
  Gdal().VSIInstallPluginHandler(OpenFilesPrefix.c_str(), callbacks);
  Gdal().VSIFreeFilesystemPluginCallbacksStruct(callbacks);
}

// A folder of GDAL's memory files of its own for each tile unpacked.
std::string MemoryFolder()
{
  static std::atomic<unsigned long long> next{0};
  return "/vsimem/vorlane-tile-" + std::to_string(next++) + "/";
}

} // namespace

// A tile file opened once, without waiting, and given to GDAL as that very
// file, never by its name again (which may by then be another file, or a
// FIFO). GDAL reads it as it needs; a zipped SRTM tile that is to be read is
// unpacked here whole, into one of GDAL's memory files, so that damage
// anywhere in it is found before any height is taken from it.
class CTileHandle
{
public:
  CTileHandle() = default;
  ~CTileHandle()
  {
    if (!MemoryFile.empty())
      Gdal().VSIUnlink(MemoryFile.c_str());
    if (!OpenName.empty())
      COpenFiles::Get().Remove(OpenName);
    if (Fd >= 0)
      ::close(Fd);
  }
  CTileHandle(const CTileHandle&) = delete;
  CTileHandle& operator=(const CTileHandle&) = delete;

  // False, with the reason, when the file is no regular file this user may
  // read or (read, zipped) does not unpack whole. read: its posts are to be
  // read, not only its description.
  bool Open(const CFineTileInfo& info, bool read, std::string& reason);
  const std::string& GdalName() const { return Name; }
  long long Size() const { return Bytes; }

private:
  bool Unpack(const std::string& file, std::string& reason);

  int Fd = -1;
  long long Bytes = 0;
  std::string OpenName;
  std::string MemoryFile;
  std::string Name;
};

bool CTileHandle::Open(const CFineTileInfo& info, bool read, std::string& reason)
{
  Fd = OpenRegularFile(AT_FDCWD, info.Path, &Bytes);
  if (Fd < 0)
  {
    // The name is only looked at, for the words.
    if (CheckTileFile(info.Path, &reason) == ETileFileKind::Regular)
      reason = CannotBeRead;
    return false;
  }
  Name = OpenName = COpenFiles::Get().Add(Fd, info.File);
  if (!IsSrtmTileName(info.File) || !EndsWithZip(info.File))
    return true;
  if (read)
    return Unpack(info.File, reason);
  // GDAL 3.6's SRTM reader goes on with a zipped tile whose entry does not
  // open, and then crashes on its first read: the entry is opened first.
  const std::string entry =
    "/vsizip/" + OpenName + "/" + info.File.substr(0, info.File.size() - ZipSuffix.size());
  VSILFILE* inner = Gdal().VSIFOpenL(entry.c_str(), "rb");
  if (inner == nullptr)
  {
    reason = "GDAL cannot read it";
    return false;
  }
  Gdal().VSIFCloseL(inner);
  return true;
}

bool CTileHandle::Unpack(const std::string& file, std::string& reason)
{
  const std::string entryName = file.substr(0, file.size() - ZipSuffix.size());
  const std::string entry = "/vsizip/" + OpenName + "/" + entryName;
  CQuietGdal quiet;
  GByte* posts = nullptr;
  vsi_l_offset length = 0;
  VSIStatBufL status;
  VSILFILE* in =
      Gdal().VSIStatL(entry.c_str(), &status) == 0 ? Gdal().VSIFOpenL(entry.c_str(), "rb") : nullptr;
  if (in == nullptr)
    reason = "GDAL cannot read it";
  else if (status.st_size < 0 || static_cast<vsi_l_offset>(status.st_size) > MaxSrtmBytes)
    reason = "too large for an SRTM tile";
  else
  {
    length = static_cast<vsi_l_offset>(status.st_size);
    posts = static_cast<GByte*>(Gdal().VSIMalloc(static_cast<std::size_t>(length) + 1));
    // One byte more than the entry holds, so that the archive's own check at
    // the end of the entry is made too.
    const bool whole = posts != nullptr && Gdal().VSIFReadL(posts, 1, length + 1, in) == length;
    if (!whole || quiet.Failed())
    {
      Gdal().VSIFree(posts);
      posts = nullptr;
      reason = "the zip archive is damaged";
    }
  }
  if (in != nullptr)
    Gdal().VSIFCloseL(in);
  if (posts == nullptr)
    return false;
  MemoryFile = Name = MemoryFolder() + entryName;
  Gdal().VSIFCloseL(Gdal().VSIFileFromMemBuffer(MemoryFile.c_str(), posts, length, TRUE));
  return true;
}

namespace
{

GDALDatasetH OpenTile(const CFineTileInfo& info, const CTileHandle& file)
{
  // Only the driver the name calls for, and no sibling files: an ASCII
  // grid's .prj is read by us. Its posts are floats whatever they look like,
  // which also spares GDAL reading the whole file to find out.
  const bool ascii = IsAsciiGridName(info.File);
  const char* drivers[] = {IsSrtmTileName(info.File) ? "SRTMHGT" : ascii ? "AAIGrid" : "GTiff",
                           nullptr};
  const char* asciiOptions[] = {"DATATYPE=Float32", nullptr};
  const char* siblings[] = {nullptr};
  return Gdal().GDALOpenEx(file.GdalName().c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers,
                    ascii ? asciiOptions : nullptr, siblings);
}

std::string TypeText(GDALDataType type)
{
  const char* name = Gdal().GDALGetDataTypeName(type);
  return name != nullptr ? name : "unknown";
}

bool Check(bool ok, std::string& reason, const std::string& why)
{
  if (!ok)
    reason = why;
  return ok;
}

bool InspectProjected(OGRSpatialReferenceH srs, const double gt[6], CFineTileInfo& info,
                      std::string& reason);

// sidecar: the system from an ASCII grid's .prj (else the file's own is used).
bool InspectOpen(GDALDatasetH dataset, OGRSpatialReferenceH sidecar, CFineTileInfo& info,
                 std::string& reason)
{
  if (!Check(Gdal().GDALGetRasterCount(dataset) == 1, reason,
             "has " + std::to_string(Gdal().GDALGetRasterCount(dataset)) + " bands, not one"))
    return false;
  info.Cols = Gdal().GDALGetRasterXSize(dataset);
  info.Rows = Gdal().GDALGetRasterYSize(dataset);
  const std::string size = std::to_string(info.Cols) + " x " + std::to_string(info.Rows);
  if (IsSrtmTileName(info.File))
  {
    const bool known = info.Cols == info.Rows &&
                       std::find(std::begin(SrtmSizes), std::end(SrtmSizes), info.Cols) !=
                         std::end(SrtmSizes);
    if (!Check(known, reason, "wrong size for an SRTM tile (" + size + ")"))
      return false;
  }
  if (!Check(info.Cols >= 2 && info.Rows >= 2 &&
               static_cast<std::int64_t>(info.Cols) * info.Rows <= MaxPosts,
             reason, "unusable size (" + size + ")"))
    return false;

  GDALRasterBandH band = Gdal().GDALGetRasterBand(dataset, 1);
  const GDALDataType type = Gdal().GDALGetRasterDataType(band);
  if (!Check(type == GDT_Int16 || type == GDT_Float32, reason,
             "posts are " + TypeText(type) + ", not Int16 or Float32"))
    return false;
  info.WholeMetres = type == GDT_Int16;
  int hasNoData = 0;
  const double noData = Gdal().GDALGetRasterNoDataValue(band, &hasNoData);
  info.HasNoData = hasNoData != 0 && !std::isnan(noData);
  info.NoData = noData;

  double gt[6];
  if (!Check(Gdal().GDALGetGeoTransform(dataset, gt) == CE_None, reason, "has no geotransform"))
    return false;
  const bool plain = std::all_of(gt, gt + 6, [](double v) { return std::isfinite(v); }) &&
                     gt[2] == 0.0 && gt[4] == 0.0 && gt[1] > 0.0 && gt[5] < 0.0;
  if (!Check(plain, reason, "geotransform is not a plain north-up grid"))
    return false;
  OGRSpatialReferenceH srs = sidecar != nullptr ? sidecar : Gdal().GDALGetSpatialRef(dataset);
  if (srs != nullptr && Gdal().OSRIsProjected(srs) != 0)
    return InspectProjected(srs, gt, info, reason);
  info.DLon = gt[1];
  info.DLat = -gt[5];
  // GDAL gives the corner of the first pixel; posts are pixel centres.
  info.Lon0 = gt[0] + 0.5 * info.DLon;
  info.Lat0 = gt[3] - 0.5 * info.DLat;
  const double east = info.Lon0 + (info.Cols - 1) * info.DLon;
  const double south = info.Lat0 - (info.Rows - 1) * info.DLat;
  const bool onEarth = info.Lon0 >= MinLongitude - EdgeSlack && east <= MaxLongitude + EdgeSlack &&
                       south >= MinLatitude - EdgeSlack && info.Lat0 <= MaxLatitude + EdgeSlack;
  if (!Check(onEarth, reason, "geotransform is not in geographic degrees"))
    return false;

  if (srs != nullptr)
    if (!Check(Gdal().OSRIsGeographic(srs) != 0, reason, "not in geographic coordinates"))
      return false;
  return true;
}

// Points along each edge of a projected tile looked at for its footprint:
// the edges bow a little in latitude and longitude.
constexpr int FootprintSamples = 16;

// Shortest text for a spacing in metres: "50", "0.5", "2.25".
std::string MetresText(double metres)
{
  char text[32];
  const auto done = std::to_chars(text, text + sizeof text, std::round(metres * 1000.0) / 1000.0);
  return std::string(text, done.ptr);
}

bool InspectProjected(OGRSpatialReferenceH srs, const double gt[6], CFineTileInfo& info,
                      std::string& reason)
{
  const double metresPerUnit = Gdal().OSRGetLinearUnits(srs, nullptr);
  if (!Check(std::isfinite(metresPerUnit) && metresPerUnit > 0.0, reason,
             "its coordinate system has no usable unit of length"))
    return false;
  char* wkt = nullptr;
  const char* wktOptions[] = {"FORMAT=WKT2_2019", nullptr};
  if (Gdal().OSRExportToWktEx(srs, &wkt, wktOptions) != OGRERR_NONE || wkt == nullptr)
  {
    Gdal().VSIFree(wkt);
    reason = "its coordinate system cannot be written out for PROJ";
    return false;
  }
  const std::string system = wkt;
  Gdal().VSIFree(wkt);
  std::shared_ptr<CGridProjection> projection = CGridProjection::Make(system, reason);
  if (projection == nullptr)
    return false;

  info.GridDX = gt[1];
  info.GridDY = -gt[5];
  info.GridX0 = gt[0] + 0.5 * info.GridDX;
  info.GridY0 = gt[3] - 0.5 * info.GridDY;
  // The footprint reaches one spacing past the last posts, as a tile's
  // positions do (its neighbour's posts come next).
  double south = MaxLatitude;
  double north = MinLatitude;
  double west = MaxLongitude;
  double east = MinLongitude;
  const double xs[2] = {info.GridX0, info.GridX0 + info.Cols * info.GridDX};
  const double ys[2] = {info.GridY0, info.GridY0 - info.Rows * info.GridDY};
  bool transformed = true;
  for (int i = 0; i <= FootprintSamples && transformed; ++i)
  {
    const double f = static_cast<double>(i) / FootprintSamples;
    const double x = xs[0] + f * (xs[1] - xs[0]);
    const double y = ys[0] + f * (ys[1] - ys[0]);
    for (const auto& [px, py] : {std::pair{x, ys[0]}, std::pair{x, ys[1]}, std::pair{xs[0], y},
                                 std::pair{xs[1], y}})
    {
      double lat = 0.0;
      double lon = 0.0;
      transformed = projection->ToGeographic(px, py, lat, lon) && std::fabs(lat) <= MaxLatitude &&
                    std::fabs(lon) <= MaxLongitude;
      if (!transformed)
        break;
      south = std::min(south, lat);
      north = std::max(north, lat);
      west = std::min(west, lon);
      east = std::max(east, lon);
    }
  }
  if (!Check(transformed, reason, "its corners do not transform to latitude and longitude"))
    return false;
  // A footprint over half the globe is one across the date line, or no grid
  // anybody made for heights.
  if (!Check(east - west < MaxLongitude && north > south, reason,
             "it lies across the date line or a pole"))
    return false;
  info.Lat0 = north;
  info.Lon0 = west;
  info.DLat = (north - south) / info.Rows;
  info.DLon = (east - west) / info.Cols;
  const std::string dx = MetresText(info.GridDX * metresPerUnit);
  const std::string dy = MetresText(info.GridDY * metresPerUnit);
  info.Spacing = (dx == dy ? dx : dx + " x " + dy) + " m";
  info.Projection = std::move(projection);
  return true;
}

// An ASCII grid's coordinate system from its .prj, opened as carefully as
// the grid itself and read here (bounded), so that GDAL never looks for it.
// False with a reason when there is none or it cannot be used.
bool ReadPrj(const std::string& directory, const std::string& name, OGRSpatialReferenceH& srs,
             std::string& reason)
{
  std::string prj;
  int fd = -1;
  long long size = 0;
  for (const std::string& candidate : AsciiGridPrjNames(name))
  {
    const std::string path = directory + "/" + candidate;
    std::string why;
    const ETileFileKind kind = CheckTileFile(path, &why);
    if (kind == ETileFileKind::Missing)
      continue;
    if (kind != ETileFileKind::Regular)
    {
      reason = "its " + candidate + " is " + why;
      return false;
    }
    fd = OpenRegularFile(AT_FDCWD, path, &size);
    if (fd < 0)
    {
      reason = "its " + candidate + " cannot be read";
      return false;
    }
    prj = candidate;
    break;
  }
  if (fd < 0)
  {
    reason = "no coordinate system (no .prj beside it)";
    return false;
  }
  std::string text;
  if (size > MaxPrjBytes)
    reason = "its " + prj + " is too large for a coordinate system";
  else
  {
    text.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < text.size())
    {
      const ssize_t got = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        break;
      done += static_cast<std::size_t>(got);
    }
    if (done != text.size())
      reason = "its " + prj + " cannot be read";
  }
  ::close(fd);
  if (!reason.empty())
    return false;
  // importFromESRI takes the file's lines: ESRI's WKT or its older keyword form.
  char** lines = Gdal().CSLTokenizeString2(text.c_str(), "\r\n", 0);
  srs = Gdal().OSRNewSpatialReference(nullptr);
  const bool read = lines != nullptr && text.find('\0') == std::string::npos &&
                    Gdal().OSRImportFromESRI(srs, lines) == OGRERR_NONE &&
                    (Gdal().OSRIsProjected(srs) != 0 || Gdal().OSRIsGeographic(srs) != 0);
  Gdal().CSLDestroy(lines);
  if (!read)
  {
    Gdal().OSRDestroySpatialReference(srs);
    srs = nullptr;
    reason = "its " + prj + " is no coordinate system GDAL reads";
  }
  return read;
}

// The south-west corner a Copernicus DEM name gives (Copernicus_DSM_COG_10_
// N51_00_W002_00_DEM.tif: 51, -2), the extension left to the caller. The
// "_00" after each number is the corner's minutes, always whole degrees.
bool CopernicusCorner(std::string_view name, int& latitude, int& longitude)
{
  const auto take = [&name](std::string_view part) {
    if (name.size() < part.size() ||
        !std::equal(part.begin(), part.end(), name.begin(), [](char a, char b) { return a == Lower(b); }))
      return false;
    name.remove_prefix(part.size());
    return true;
  };
  const auto number = [&name](std::size_t digits, int& value) {
    if (name.size() < digits || !std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits), IsDigit))
      return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i)
      value = value * 10 + (name[i] - '0');
    name.remove_prefix(digits);
    return true;
  };
  if (!take("copernicus_dsm_"))
    return false;
  take("cog_");
  if (!take("10_") && !take("30_"))
    return false;
  const bool south = take("s");
  if (!south && !take("n"))
    return false;
  int lat = 0;
  if (!number(2, lat) || !take("_00_"))
    return false;
  const bool west = take("w");
  if (!west && !take("e"))
    return false;
  int lon = 0;
  if (!number(3, lon) || !take("_00_dem"))
    return false;
  if (!take(".tif") || !(name.empty() || (take("f") && name.empty())))
    return false;
  latitude = south ? -lat : lat;
  longitude = west ? -lon : lon;
  return true;
}

} // namespace

bool IsSrtmTileName(const std::string& name)
{
  // [NnSs]dd[EeWw]ddd.hgt, optionally .zip, any case.
  std::string_view rest = name;
  if (EndsWithNoCase(rest, ZipExtension))
    rest.remove_suffix(ZipExtension.size());
  if (rest.size() != SrtmStemLength + SrtmExtension.size() || !EndsWithNoCase(rest, SrtmExtension))
    return false;
  const char ns = Lower(rest[0]);
  const char ew = Lower(rest[3]);
  return (ns == 'n' || ns == 's') && IsDigit(rest[1]) && IsDigit(rest[2]) &&
         (ew == 'e' || ew == 'w') && IsDigit(rest[4]) && IsDigit(rest[5]) && IsDigit(rest[6]);
}

bool IsCopernicusTileName(const std::string& name)
{
  int latitude = 0;
  int longitude = 0;
  return IsGeoTiffTileName(name) && CopernicusCorner(name, latitude, longitude);
}

bool TileNameCell(const std::string& name, int& latitude, int& longitude)
{
  int lat = 0;
  int lon = 0;
  if (IsSrtmTileName(name))
  {
    lat = (name[1] - '0') * 10 + (name[2] - '0');
    lon = (name[4] - '0') * 100 + (name[5] - '0') * 10 + (name[6] - '0');
    lat = Lower(name[0]) == 's' ? -lat : lat;
    lon = Lower(name[3]) == 'w' ? -lon : lon;
  }
  else if (!IsGeoTiffTileName(name) || !CopernicusCorner(name, lat, lon))
    return false;
  if (lat < MinLatitude || lat >= MaxLatitude || lon < MinLongitude || lon >= MaxLongitude)
    return false;
  latitude = lat;
  longitude = lon;
  return true;
}

bool IsAsciiGridName(const std::string& name)
{
  constexpr std::string_view extension = ".asc";
  return name.size() > extension.size() && EndsWithNoCase(name, extension) &&
         name.find_first_of("\r\n") == std::string::npos;
}

std::string UnreadElevationReason(const std::string& name)
{
  if ((EndsWithNoCase(name, ".hgt") || EndsWithNoCase(name, ".hgt.zip")) && !IsSrtmTileName(name))
    return "not named like an SRTM tile (N51W001.hgt)";
  for (std::string_view extension : {".dt0", ".dt1", ".dt2", ".bil", ".flt", ".img", ".xyz",
                                     ".las", ".laz", ".ter"})
    if (name.size() > extension.size() && EndsWithNoCase(name, extension))
      return "a format Vorlane does not read (convert it to a GeoTIFF or an ASCII grid)";
  return {};
}

bool IsAnyFineTileName(const std::string& name)
{
  return IsSrtmTileName(name) || IsGeoTiffTileName(name) || IsAsciiGridName(name);
}

std::vector<std::string> AsciiGridPrjNames(const std::string& name)
{
  const std::string stem = name.substr(0, name.size() - std::string_view(".asc").size());
  return {stem + ".prj", stem + ".PRJ"};
}

std::string FineTileSource(const CFineTileInfo& info)
{
  return info.Projection != nullptr ? info.File + " (" + info.Spacing + ")" : info.File;
}

bool IsGeoTiffTileName(const std::string& name)
{
  // The OSTN15 shift grid is a GeoTIFF too, and lives in the same folder.
  // At least one character before ".tif" or ".tiff", any case, and no line
  // break in the name (such a name is no tile anybody made).
  if (name.find_first_of("\r\n") != std::string::npos || name == Ostn15GridFileName)
    return false;
  for (std::string_view extension : {std::string_view(".tif"), std::string_view(".tiff")})
    if (name.size() > extension.size() && EndsWithNoCase(name, extension))
      return true;
  return false;
}

bool InspectFineTile(const std::string& directory, const std::string& name, CFineTileInfo& info,
                     std::string& reason)
{
  info = CFineTileInfo{};
  info.File = name;
  info.Path = directory + "/" + name;
  if (!RegisterDrivers(reason))
    return false;
  CQuietGdal quiet;
  CTileHandle file;
  if (!file.Open(info, false, reason))
    return false;
  const bool ascii = IsAsciiGridName(name);
  if (ascii && file.Size() > MaxAsciiGridBytes)
  {
    reason = "too large for an ASCII grid (" + std::to_string(file.Size() >> 20) +
             " MiB; at most " + std::to_string(MaxAsciiGridBytes >> 20) + " MiB)";
    return false;
  }
  OGRSpatialReferenceH prj = nullptr;
  if (ascii && !ReadPrj(directory, name, prj, reason))
    return false;
  GDALDatasetH dataset = OpenTile(info, file);
  bool ok = false;
  if (dataset == nullptr)
    reason = "GDAL cannot read it";
  else
  {
    ok = InspectOpen(dataset, prj, info, reason);
    // Each post takes at least a digit and a separator: a shorter file was
    // cut off, and would fail only when its last rows are read.
    const long long needed = 2LL * info.Rows * info.Cols;
    if (ok && ascii && file.Size() < needed)
    {
      ok = false;
      reason = "damaged: too short for its " + std::to_string(info.Cols) + " x " +
               std::to_string(info.Rows) + " posts";
    }
    Gdal().GDALClose(dataset);
  }
  if (prj != nullptr)
    Gdal().OSRDestroySpatialReference(prj);
  if (!ok)
    info.Projection.reset();
  return ok;
}

namespace
{
// One rule for voids, whatever the posts are read as: the band's no-data
// value (compared as floats) and, in an SRTM tile, -32768.
class CVoidTest
{
public:
  explicit CVoidTest(const CFineTileInfo& info)
    : HasNoData(info.HasNoData), NoData(static_cast<float>(info.NoData)),
      Srtm(IsSrtmTileName(info.File))
  {
  }
  bool operator()(float post) const { return (HasNoData && post == NoData) || (Srtm && post == SrtmVoid); }

private:
  bool HasNoData;
  float NoData;
  bool Srtm;
};

void MarkVoids(const CFineTileInfo& info, float* posts, std::size_t count)
{
  const CVoidTest isVoid(info);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t i = 0; i < count; ++i)
    if (isVoid(posts[i]))
      posts[i] = nan;
}

// Whole-metre posts as read: voids become NarrowVoid, unless a post that is
// no void has that value, when all are widened to floats instead. At most one
// 16-bit value equals the no-data value as a float, so the void test becomes
// a comparison of integers over the whole tile.
void MarkNarrowVoids(const CFineTileInfo& info, CFinePosts& posts)
{
  const CVoidTest isVoid(info);
  std::vector<std::int16_t>& narrow = posts.Narrow;
  const bool markIsVoid = isVoid(static_cast<float>(CFinePosts::NarrowVoid));
  if (!markIsVoid &&
      std::find(narrow.begin(), narrow.end(), CFinePosts::NarrowVoid) != narrow.end())
  {
    posts.Wide.assign(narrow.begin(), narrow.end());
    narrow.clear();
    narrow.shrink_to_fit();
    MarkVoids(info, posts.Wide.data(), posts.Wide.size());
    return;
  }
  const float noData = static_cast<float>(info.NoData);
  const bool noDataIsPost = info.HasNoData && noData == std::trunc(noData) &&
                            noData >= std::numeric_limits<std::int16_t>::min() &&
                            noData <= std::numeric_limits<std::int16_t>::max();
  if (noDataIsPost)
    std::replace(narrow.begin(), narrow.end(), static_cast<std::int16_t>(noData),
                 CFinePosts::NarrowVoid);
}
} // namespace

bool ReadWholeFineTile(const CFineTileInfo& info, CFinePosts& posts)
{
  posts = CFinePosts{};
  std::string reason;
  if (!RegisterDrivers(reason))
    return false;
  CQuietGdal quiet;
  CTileHandle file;
  if (!file.Open(info, true, reason))
    return false;
  GDALDatasetH dataset = OpenTile(info, file);
  if (dataset == nullptr)
    return false;
  bool ok = Gdal().GDALGetRasterXSize(dataset) == info.Cols &&
            Gdal().GDALGetRasterYSize(dataset) == info.Rows;
  if (ok)
  {
    const std::size_t count = static_cast<std::size_t>(info.Rows) * static_cast<std::size_t>(info.Cols);
    void* data = nullptr;
    GDALDataType type = GDT_Float32;
    if (info.WholeMetres)
    {
      posts.Narrow.resize(count);
      data = posts.Narrow.data();
      type = GDT_Int16;
    }
    else
    {
      posts.Wide.resize(count);
      data = posts.Wide.data();
    }
    // Posts read while GDAL reported an error cannot be trusted, whatever it returned.
    ok = Gdal().GDALRasterIO(Gdal().GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, info.Cols, info.Rows, data,
                      info.Cols, info.Rows, type, 0, 0) == CE_None &&
         !quiet.Failed();
  }
  Gdal().GDALClose(dataset);
  if (!ok)
  {
    posts = CFinePosts{};
    return false;
  }
  if (info.WholeMetres)
    MarkNarrowVoids(info, posts);
  else
    MarkVoids(info, posts.Wide.data(), posts.Wide.size());
  return true;
}

bool IsRawSrtmTile(const CFineTileInfo& info)
{
  return IsSrtmTileName(info.File) && !EndsWithZip(info.File) && info.WholeMetres &&
         info.Projection == nullptr;
}

CRawSrtmFile::CRawSrtmFile(const CFineTileInfo& info) : Info(info)
{
  long long size = 0;
  Fd = OpenRegularFile(AT_FDCWD, info.Path, &size);
  const long long expected = 2LL * info.Rows * info.Cols;
  if (Fd >= 0 && size != expected)
  {
    ::close(Fd);
    Fd = -1;
  }
}

CRawSrtmFile::~CRawSrtmFile()
{
  if (Fd >= 0)
    ::close(Fd);
}

bool CRawSrtmFile::ReadRawRows(int firstRow, int rows, std::vector<unsigned char>& bytes) const
{
  CBatchedRead read;
  return BatchRawRows(firstRow, rows, bytes, read) && ReadWhole(read);
}

bool CRawSrtmFile::BatchRawRows(int firstRow, int rows, std::vector<unsigned char>& bytes,
                                CBatchedRead& read) const
{
  if (Fd < 0 || firstRow < 0 || rows <= 0 || firstRow + rows > Info.Rows)
    return false;
  bytes.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(Info.Cols) * 2);
  read = {Fd, static_cast<off_t>(firstRow) * Info.Cols * 2, bytes.size(), bytes.data(), false};
  return true;
}

CRawSrtmPosts::CRawSrtmPosts(const CFineTileInfo& info)
  : HasNoData(info.HasNoData), NoData(static_cast<float>(info.NoData))
{
}

CFineTileReader::CFineTileReader(const CFineTileInfo& info)
  : Info(info), File(std::make_unique<CTileHandle>())
{
  if (IsAsciiGridName(info.File))
  {
    WholeTile = true;
    return;
  }
  std::string reason;
  if (!RegisterDrivers(reason))
    return;
  CQuietGdal quiet;
  if (!File->Open(info, true, reason))
    return;
  GDALDatasetH dataset = OpenTile(info, *File);
  if (dataset != nullptr &&
      (Gdal().GDALGetRasterXSize(dataset) != info.Cols || Gdal().GDALGetRasterYSize(dataset) != info.Rows))
  {
    Gdal().GDALClose(dataset);
    dataset = nullptr;
  }
  Dataset = dataset;
}

CFineTileReader::~CFineTileReader()
{
  if (Dataset != nullptr)
  {
    CQuietGdal quiet;
    Gdal().GDALClose(static_cast<GDALDatasetH>(Dataset));
  }
}

bool CFineTileReader::ReadPost(int row, int col, float& value)
{
  if (row < 0 || col < 0 || row >= Info.Rows || col >= Info.Cols)
    return false;
  if (WholeTile)
  {
    if (!WholeRead)
    {
      WholeRead = true;
      if (!ReadWholeFineTile(Info, Whole))
        WholeTile = false; // failed for good
    }
    if (!WholeTile)
      return false;
    value = Whole.At(static_cast<std::size_t>(row) * static_cast<std::size_t>(Info.Cols) +
                     static_cast<std::size_t>(col));
    return true;
  }
  if (Dataset == nullptr)
    return false;
  CQuietGdal quiet;
  GDALRasterBandH band = Gdal().GDALGetRasterBand(static_cast<GDALDatasetH>(Dataset), 1);
  if (Gdal().GDALRasterIO(band, GF_Read, col, row, 1, 1, &value, 1, 1, GDT_Float32, 0, 0) != CE_None ||
      quiet.Failed())
    return false;
  MarkVoids(Info, &value, 1);
  return true;
}
