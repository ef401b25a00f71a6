/*
 * Loads PROJ's table once, on the first call to LoadProj or Proj, and both read that same stored
 * result from then on.
 */
#include "dynload/ProjApi.h"

#include "dynload/LoadedLibrary.h"

namespace
{
const CLoadedApi<CProjApi>& Loaded()
{
  static const CLoadedApi<CProjApi> loaded =
      LoadApi<CProjApi>(VORLANE_PROJ_SONAME, "PROJ", [](void* library, CProjApi& api, std::string& error) {
        bool bound = true;
// The && stops binding at the first missing function, so error names that one and the later
// pointers stay null.
#define VORLANE_API_BIND(name) bound = bound && BindSharedFunction(library, #name, api.name, error);
        VORLANE_PROJ_FUNCTIONS(VORLANE_API_BIND)
#undef VORLANE_API_BIND
        return bound;
      });
  return loaded;
}
} // namespace

const CProjApi* LoadProj(std::string& reason) { return LoadedOrReason(Loaded(), reason); }

const CProjApi& Proj() { return LoadedOrStop(Loaded()); }
