/*
 * Loads libtiff's table once, on the first call to LoadTiff or Tiff, and both read that same
 * stored result from then on.
 */
#include "dynload/TiffApi.h"

#include "dynload/LoadedLibrary.h"

namespace
{
const CLoadedApi<CTiffApi>& Loaded()
{
  static const CLoadedApi<CTiffApi> loaded =
      LoadApi<CTiffApi>(VORLANE_TIFF_SONAME, "libtiff", [](void* library, CTiffApi& api, std::string& error) {
        bool bound = true;
// The && stops binding at the first missing function, so error names that one and the later
// pointers stay null.
#define VORLANE_API_BIND(name) bound = bound && BindSharedFunction(library, #name, api.name, error);
        VORLANE_TIFF_FUNCTIONS(VORLANE_API_BIND)
#undef VORLANE_API_BIND
        return bound;
      });
  return loaded;
}
} // namespace

const CTiffApi* LoadTiff(std::string& reason) { return LoadedOrReason(Loaded(), reason); }

const CTiffApi& Tiff() { return LoadedOrStop(Loaded()); }
