/*
 * Turns TopoJSON land and country outlines into rings of unit Web Mercator points with GDAL.
 * ReadNaturalEarth loads a file into memory and passes the bytes to ReadNaturalEarthBytes. That
 * function mounts them as an in-memory GDAL file and opens it with the TopoJSON driver alone. It
 * feeds each feature of the "land" layer and then the "countries" layer to one CRingReader, whose
 * point budget covers both layers. Any problem leaves both ring lists empty.
 */
#include "map/NaturalEarth.h"

#include "dynload/GdalApi.h"
#include "locator/DataFiles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <numbers>

namespace
{
constexpr double DegPerRad = 180.0 / std::numbers::pi;

void RegisterTopoJson()
{
  static std::once_flag once;
  std::call_once(once, [] { Gdal().RegisterOGRTopoJSON(); });
}

// GDAL's complaints are kept as the reason instead of going to standard error.
class CQuietGdal
{
public:
  // Installs Note as the handler, with this object as its user data, and clears earlier errors.
  // The destructor undoes both in reverse, so the object must outlive every GDAL call whose
  // failure it should catch.
  CQuietGdal()
  {
    Gdal().CPLPushErrorHandlerEx(Note, this);
    Gdal().CPLErrorReset();
  }
  ~CQuietGdal()
  {
    Gdal().CPLErrorReset();
    Gdal().CPLPopErrorHandler();
  }
  CQuietGdal(const CQuietGdal&) = delete;
  CQuietGdal& operator=(const CQuietGdal&) = delete;

  std::string LastFailure;

private:
  static void CPL_STDCALL Note(CPLErr level, CPLErrorNum, const char* message)
  {
    if (level >= CE_Failure && message != nullptr)
      if (auto* self = static_cast<CQuietGdal*>(Gdal().CPLGetErrorHandlerUserData()))
        self->LastFailure = message;
  }
};

// Longitude -180..180 maps to x 0..1 and the edge latitude north to y 0, so latitude 0, longitude
// 90 gives (0.75, 0.5).
CMapPixel UnitMercator(double latitude, double longitude)
{
  const double lat = std::clamp(latitude, -MapEdgeLatitudeDeg, MapEdgeLatitudeDeg) / DegPerRad;
  const double lon = std::clamp(longitude, -180.0, 180.0);
  // At the edge latitude rounding can put y a hair outside 0..1.
  const double y = (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0;
  return {(lon + 180.0) / 360.0, std::clamp(y, 0.0, 1.0)};
}

// Counts the points of every accepted ring across all calls, so one reader caps a whole file.
class CRingReader
{
public:
  // False once the point budget is spent.
  bool Add(OGRGeometryH geometry, std::vector<CMapRing>& rings)
  {
    if (geometry == nullptr)
      return true;
    const OGRwkbGeometryType type = Gdal().OGR_GT_Flatten(Gdal().OGR_G_GetGeometryType(geometry));
    if (type == wkbPolygon || type == wkbMultiPolygon || type == wkbGeometryCollection)
    {
      const int parts = Gdal().OGR_G_GetGeometryCount(geometry);
      for (int i = 0; i < parts; ++i)
        if (!Add(Gdal().OGR_G_GetGeometryRef(geometry, i), rings))
          return false;
      return true;
    }
    if (type != wkbLineString && type != wkbLinearRing)
      return true;
    const int count = Gdal().OGR_G_GetPointCount(geometry);
    // The budget is charged with the raw count, before non-finite points are dropped.
    if (count < 3)
      return true;
    Points += std::size_t(count);
    if (Points > NaturalEarthMaxPoints)
      return false;
    CMapRing ring;
    ring.Points.reserve(std::size_t(count));
    ring.MinX = ring.MinY = 1e300;
    ring.MaxX = ring.MaxY = -1e300;
    // Whole world widths added to x: going east from 179 to -179 degrees adds 1, so x runs on past
    // 1 instead of jumping back near 0.
    double shift = 0.0;
    double lastLon = 0.0, lastLat = 90.0;
    for (int i = 0; i < count; ++i)
    {
      const double lon = Gdal().OGR_G_GetX(geometry, i);
      const double lat = Gdal().OGR_G_GetY(geometry, i);
      if (!std::isfinite(lon) || !std::isfinite(lat))
        continue;
      // A ring that crosses 180 degrees goes on into the next copy of the
      // world rather than back across the whole map; the edge along a pole
      // (Antarctica's) is a real one.
      if (!ring.Points.empty() && std::abs(lon - lastLon) > 180.0 &&
          std::abs(lat) < NaturalEarthPoleEdgeDeg && std::abs(lastLat) < NaturalEarthPoleEdgeDeg)
        shift += lon < lastLon ? 1.0 : -1.0;
      lastLon = lon;
      lastLat = lat;
      CMapPixel p = UnitMercator(lat, lon);
      p.X += shift;
      ring.MinX = std::min(ring.MinX, p.X);
      ring.MaxX = std::max(ring.MaxX, p.X);
      ring.MinY = std::min(ring.MinY, p.Y);
      ring.MaxY = std::max(ring.MaxY, p.Y);
      ring.Points.push_back(p);
    }
    if (ring.Points.size() >= 3)
      rings.push_back(std::move(ring));
    return true;
  }

private:
  std::size_t Points = 0;
};
} // namespace

// Takes the last level whose FromZoom the zoom reaches, so the table must rise in FromZoom. Zoom 5
// gives 1, and zoom 0, below every level, still gives 0.
int NaturalEarthLevelFor(int zoom)
{
  int level = 0;
  for (int i = 0; i < int(std::size(NaturalEarthLevels)); ++i)
    if (zoom >= NaturalEarthLevels[i].FromZoom)
      level = i;
  return level;
}

CNaturalEarth ReadNaturalEarthBytes(const std::string& bytes)
{
  CNaturalEarth earth;
  if (bytes.size() > NaturalEarthMaxFileBytes)
  {
    earth.Problem = "larger than " + std::to_string(NaturalEarthMaxFileBytes >> 20) + " MB";
    return earth;
  }
  if (LoadGdal(earth.Problem) == nullptr)
    return earth;
  RegisterTopoJson();
  const CQuietGdal quiet;
  // The counter gives each read its own in-memory name, so concurrent reads never share one.
  static std::atomic<unsigned long long> next{0};
  const std::string name = "/vsimem/vorlane-earth-" + std::to_string(next++) + ".json";
  // GDAL takes a writable pointer but only reads a file opened read-only.
  auto* data = reinterpret_cast<GByte*>(const_cast<char*>(bytes.data()));
  // FALSE leaves the buffer owned by bytes. The name stays registered until VSIUnlink, which each
  // later path calls before bytes can go away.
  Gdal().VSIFCloseL(Gdal().VSIFileFromMemBuffer(name.c_str(), data, bytes.size(), FALSE));
  const char* drivers[] = {"TopoJSON", nullptr};
  const char* siblings[] = {nullptr};
  GDALDatasetH dataset =
      Gdal().GDALOpenEx(name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, siblings);
  if (dataset == nullptr)
  {
    Gdal().VSIUnlink(name.c_str());
    earth.Problem = "not a TopoJSON file";
    if (!quiet.LastFailure.empty())
      earth.Problem += ": " + quiet.LastFailure;
    return earth;
  }
  CRingReader reader;
  bool withinBudget = true;
  // A missing layer sets Problem and stops, leaving the other layer unread.
  for (const char* layerName : {"land", "countries"})
  {
    OGRLayerH layer = Gdal().GDALDatasetGetLayerByName(dataset, layerName);
    if (layer == nullptr)
    {
      earth.Problem = std::string("no \"") + layerName + "\" object";
      break;
    }
    std::vector<CMapRing>& rings = std::string_view(layerName) == "land" ? earth.Land : earth.Countries;
    Gdal().OGR_L_ResetReading(layer);
    for (OGRFeatureH feature; withinBudget && (feature = Gdal().OGR_L_GetNextFeature(layer)) != nullptr;)
    {
      withinBudget = reader.Add(Gdal().OGR_F_GetGeometryRef(feature), rings);
      Gdal().OGR_F_Destroy(feature);
    }
  }
  Gdal().GDALClose(dataset);
  Gdal().VSIUnlink(name.c_str());
  // A spent budget outranks a missing-layer message, and a file with countries but no land still
  // fails.
  if (!withinBudget)
    earth.Problem = "more than " + std::to_string(NaturalEarthMaxPoints) + " points";
  else if (earth.Problem.empty() && earth.Land.empty())
    earth.Problem = "no land in it" + (quiet.LastFailure.empty() ? "" : ": " + quiet.LastFailure);
  if (!earth.Problem.empty())
  {
    earth.Land.clear();
    earth.Countries.clear();
  }
  return earth;
}

CNaturalEarth ReadNaturalEarth(const std::string& file)
{
  CNaturalEarth earth;
  std::ifstream in(file, std::ios::binary);
  if (!in)
  {
    earth.Problem = "cannot open " + file;
    return earth;
  }
  std::string bytes;
  char buffer[1 << 16];
  // read fails on the last partial chunk, but gcount still holds its bytes, so that chunk is kept.
  // Stopping just past the limit lets the size check refuse the file.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
  {
    bytes.append(buffer, std::size_t(in.gcount()));
    if (bytes.size() > NaturalEarthMaxFileBytes)
      break;
  }
  earth = ReadNaturalEarthBytes(bytes);
  if (!earth.Problem.empty())
    earth.Problem = file + ": " + earth.Problem;
  return earth;
}

// Finds the coarsest level's file among the data file candidates and cuts off its name and the
// separator before it. For example, ".../naturalearth/countries-110m.json" gives
// ".../naturalearth".
std::string FindNaturalEarthFolder()
{
  const std::string first = std::string(NaturalEarthFolderName) + "/" + NaturalEarthLevels[0].FileName;
  const std::string found = FindDataFile(DataFileCandidates(first));
  if (found.empty())
    return {};
  return found.substr(0, found.size() - std::string(NaturalEarthLevels[0].FileName).size() - 1);
}
