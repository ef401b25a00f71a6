#include "dynload/GdalApi.h"

#include "dynload/LoadedLibrary.h"

namespace
{
const CLoadedApi<CGdalApi>& Loaded()
{
  static const CLoadedApi<CGdalApi> loaded = [] {
    CLoadedApi<CGdalApi> api;
    std::string error;
    void* library = OpenSharedLibrary(VORLANE_GDAL_SONAME, error);
    bool bound = library != nullptr;
#define VORLANE_API_BIND(name) bound = bound && BindSharedFunction(library, #name, api.Api.name, error);
    VORLANE_GDAL_FUNCTIONS(VORLANE_API_BIND)
#undef VORLANE_API_BIND
    api.Loaded = bound;
    if (!bound)
      api.Error = "GDAL could not be loaded: " + error;
    return api;
  }();
  return loaded;
}
} // namespace

const CGdalApi* LoadGdal(std::string& reason)
{
  const CLoadedApi<CGdalApi>& loaded = Loaded();
  if (!loaded.Loaded)
  {
    reason = loaded.Error;
    return nullptr;
  }
  return &loaded.Api;
}

const CGdalApi& Gdal()
{
  const CLoadedApi<CGdalApi>& loaded = Loaded();
  if (!loaded.Loaded)
    UnloadedLibraryUsed(loaded.Error);
  return loaded.Api;
}
