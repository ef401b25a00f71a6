#include "dynload/ProjApi.h"

#include "dynload/LoadedLibrary.h"

namespace
{
const CLoadedApi<CProjApi>& Loaded()
{
  static const CLoadedApi<CProjApi> loaded = [] {
    CLoadedApi<CProjApi> api;
    std::string error;
    void* library = OpenSharedLibrary(VORLANE_PROJ_SONAME, error);
    bool bound = library != nullptr;
#define VORLANE_API_BIND(name) bound = bound && BindSharedFunction(library, #name, api.Api.name, error);
    VORLANE_PROJ_FUNCTIONS(VORLANE_API_BIND)
#undef VORLANE_API_BIND
    api.Loaded = bound;
    if (!bound)
      api.Error = "PROJ could not be loaded: " + error;
    return api;
  }();
  return loaded;
}
} // namespace

const CProjApi* LoadProj(std::string& reason)
{
  const CLoadedApi<CProjApi>& loaded = Loaded();
  if (!loaded.Loaded)
  {
    reason = loaded.Error;
    return nullptr;
  }
  return &loaded.Api;
}

const CProjApi& Proj()
{
  const CLoadedApi<CProjApi>& loaded = Loaded();
  if (!loaded.Loaded)
    UnloadedLibraryUsed(loaded.Error);
  return loaded.Api;
}
