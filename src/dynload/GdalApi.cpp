/*
 * Loads GDAL's table once, on the first call to LoadGdal or Gdal, and both read that same stored
 * result from then on.
 */
#include "dynload/GdalApi.h"

#include "dynload/LoadedLibrary.h"

namespace
{
const CLoadedApi<CGdalApi>& Loaded()
{
  static const CLoadedApi<CGdalApi> loaded =
      LoadApi<CGdalApi>(VORLANE_GDAL_SONAME, "GDAL", [](void* library, CGdalApi& api, std::string& error) {
        bool bound = true;
// The && stops binding at the first missing function, so error names that one and the later
// pointers stay null.
#define VORLANE_API_BIND(name) bound = bound && BindSharedFunction(library, #name, api.name, error);
        VORLANE_GDAL_FUNCTIONS(VORLANE_API_BIND)
#undef VORLANE_API_BIND
        return bound;
      });
  return loaded;
}
} // namespace

const CGdalApi* LoadGdal(std::string& reason) { return LoadedOrReason(Loaded(), reason); }

const CGdalApi& Gdal() { return LoadedOrStop(Loaded()); }
