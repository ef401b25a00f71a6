#include "sites/SiteReaderParts.h"

#include "dynload/GdalApi.h"

#include <atomic>
#include <mutex>
#include <string>

namespace
{
// Only the three drivers sites are read with; nothing else of GDAL's is set up.
void RegisterSiteDrivers()
{
  static std::once_flag once;
  std::call_once(once, [] {
    Gdal().RegisterOGRGPX();
    Gdal().RegisterOGRKML();
    Gdal().RegisterOGRGeoJSON();
  });
}

const char* DriverOf(ESiteFormat format)
{
  switch (format)
  {
  case ESiteFormat::Gpx:
    return "GPX";
  case ESiteFormat::Kml:
    return "KML";
  default:
    return "GeoJSON";
  }
}

// GDAL's messages go here instead of to standard error; the last failure
// becomes the reason given when nothing could be read.
class CQuietOgr
{
public:
  CQuietOgr()
  {
    Gdal().CPLPushErrorHandlerEx(Note, this);
    Gdal().CPLErrorReset();
  }
  ~CQuietOgr()
  {
    Gdal().CPLErrorReset();
    Gdal().CPLPopErrorHandler();
  }
  CQuietOgr(const CQuietOgr&) = delete;
  CQuietOgr& operator=(const CQuietOgr&) = delete;

  std::string LastFailure;

private:
  static void CPL_STDCALL Note(CPLErr level, CPLErrorNum, const char* message)
  {
    if (level >= CE_Failure && message != nullptr)
      if (auto* self = static_cast<CQuietOgr*>(Gdal().CPLGetErrorHandlerUserData()))
        self->LastFailure = message;
  }
};

// One of GDAL's memory files over the bytes, removed with this object; the
// bytes are not copied and must outlive it.
class CMemoryFile
{
public:
  CMemoryFile(std::string_view bytes, ESiteFormat format)
  {
    static std::atomic<unsigned long long> next{0};
    Name = "/vsimem/vorlane-sites-" + std::to_string(next++) +
           std::string(SiteFormatExtension(format));
    // GDAL takes a writable pointer but only reads a file opened read-only.
    auto* data = reinterpret_cast<GByte*>(const_cast<char*>(bytes.data()));
    Gdal().VSIFCloseL(Gdal().VSIFileFromMemBuffer(Name.c_str(), data, bytes.size(), FALSE));
  }
  ~CMemoryFile() { Gdal().VSIUnlink(Name.c_str()); }
  CMemoryFile(const CMemoryFile&) = delete;
  CMemoryFile& operator=(const CMemoryFile&) = delete;

  std::string Name;
};

// GPX routes and tracks come as lines too; their points are read from the
// layers of points.
bool IsLineLayer(ESiteFormat format, const char* name)
{
  const std::string layer = name != nullptr ? name : "";
  return format == ESiteFormat::Gpx && (layer == "routes" || layer == "tracks");
}

std::string RecordName(const char* layer, GIntBig index)
{
  return std::string(layer != nullptr ? layer : "layer") + " feature " + std::to_string(index + 1);
}

void ReadFeature(OGRFeatureH feature, const char* layer, GIntBig index, CSiteFileRead& read)
{
  const int nameField = Gdal().OGR_F_GetFieldIndex(feature, "name");
  const char* name = nameField >= 0 && Gdal().OGR_F_IsFieldSetAndNotNull(feature, nameField)
                         ? Gdal().OGR_F_GetFieldAsString(feature, nameField)
                         : "";
  const std::string where = RecordName(layer, index);
  const OGRGeometryH geometry = Gdal().OGR_F_GetGeometryRef(feature);
  if (geometry == nullptr || Gdal().OGR_GT_Flatten(Gdal().OGR_G_GetGeometryType(geometry)) != wkbPoint ||
      Gdal().OGR_G_IsEmpty(geometry))
  {
    read.Skip(where + ": not a point");
    return;
  }
  const double longitude = Gdal().OGR_G_GetX(geometry, 0);
  const double latitude = Gdal().OGR_G_GetY(geometry, 0);
  if (!IsSitePosition(latitude, longitude))
  {
    read.Skip(where + ": position out of range");
    return;
  }
  if (std::string problem = SiteNameTextProblem(name); !problem.empty())
  {
    read.Skip(where + ": " + problem);
    return;
  }
  read.Sites.emplace_back(name, CLocator(latitude, longitude), 0);
}
} // namespace

void ReadOgrSites(std::string_view bytes, ESiteFormat format, CSiteFileRead& read)
{
  if (LoadGdal(read.Error) == nullptr)
    return;
  RegisterSiteDrivers();
  const CQuietOgr quiet;
  const CMemoryFile file(bytes, format);
  const char* drivers[] = {DriverOf(format), nullptr};
  const char* siblings[] = {nullptr};
  GDALDatasetH dataset = Gdal().GDALOpenEx(file.Name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                    drivers, nullptr, siblings);
  if (dataset == nullptr)
  {
    read.Error = "not a readable " + std::string(SiteFormatName(format)) + " file";
    if (!quiet.LastFailure.empty())
      read.Error += ": " + quiet.LastFailure;
    return;
  }
  const int layers = Gdal().GDALDatasetGetLayerCount(dataset);
  for (int l = 0; l < layers && !read.Truncated; ++l)
  {
    OGRLayerH layer = Gdal().GDALDatasetGetLayer(dataset, l);
    const char* layerName = Gdal().OGR_L_GetName(layer);
    if (IsLineLayer(format, layerName))
      continue;
    Gdal().OGR_L_ResetReading(layer);
    GIntBig index = 0;
    for (OGRFeatureH feature; (feature = Gdal().OGR_L_GetNextFeature(layer)) != nullptr; ++index)
    {
      if (read.Sites.size() >= SiteFileMaxSites)
      {
        Gdal().OGR_F_Destroy(feature);
        read.Truncated = true;
        break;
      }
      ReadFeature(feature, layerName, index, read);
      Gdal().OGR_F_Destroy(feature);
    }
  }
  Gdal().GDALClose(dataset);
  // A document cut short still gives what came before the damage; the damage
  // is counted like a bad record so that it is not passed over in silence.
  if (!quiet.LastFailure.empty())
    read.Skip("damaged: " + quiet.LastFailure);
}
