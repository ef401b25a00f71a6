#include "dynload/TiffApi.h"

#include "dynload/LoadedLibrary.h"

namespace
{
const CLoadedApi<CTiffApi>& Loaded()
{
  static const CLoadedApi<CTiffApi> loaded = [] {
    CLoadedApi<CTiffApi> api;
    std::string error;
    void* library = OpenSharedLibrary(VORLANE_TIFF_SONAME, error);
    bool bound = library != nullptr;
#define VORLANE_API_BIND(name) bound = bound && BindSharedFunction(library, #name, api.Api.name, error);
    VORLANE_TIFF_FUNCTIONS(VORLANE_API_BIND)
#undef VORLANE_API_BIND
    api.Loaded = bound;
    if (!bound)
      api.Error = "libtiff could not be loaded: " + error;
    return api;
  }();
  return loaded;
}
} // namespace

const CTiffApi* LoadTiff(std::string& reason)
{
  const CLoadedApi<CTiffApi>& loaded = Loaded();
  if (!loaded.Loaded)
  {
    reason = loaded.Error;
    return nullptr;
  }
  return &loaded.Api;
}

const CTiffApi& Tiff()
{
  const CLoadedApi<CTiffApi>& loaded = Loaded();
  if (!loaded.Loaded)
    UnloadedLibraryUsed(loaded.Error);
  return loaded.Api;
}
