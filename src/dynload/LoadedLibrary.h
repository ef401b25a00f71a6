// Opening a shared library on first use instead of linking it, so that a run
// that never needs it never pays for loading it (and everything it pulls in).
// Libraries are opened by the SONAME the build found, fixed when the build is
// configured: never a name from the environment or the input. Symbols are
// bound RTLD_NOW|RTLD_LOCAL. Failures are values: null with dlerror's words.
#pragma once

#include <string>

// The library's handle, or null with the reason in error.
void* OpenSharedLibrary(const char* soname, std::string& error);

// The symbol's address, or null with the reason in error.
void* FindSharedSymbol(void* library, const char* name, std::string& error);

// A table of function pointers, bound from one library by their own names;
// the pointer's type comes from the library's header, so each call through it
// is checked as a direct call would be.
template <typename TFunction>
bool BindSharedFunction(void* library, const char* name, TFunction& function, std::string& error)
{
  void* address = FindSharedSymbol(library, name, error);
  if (address == nullptr)
    return false;
  function = reinterpret_cast<TFunction>(address);
  return true;
}

// One library's table, loaded once by the first caller of any thread.
template <typename TApi>
struct CLoadedApi
{
  TApi Api{};
  bool Loaded = false;
  std::string Error; // "<what> could not be loaded: <dlerror>" when not Loaded
};

// Stops the program with the reason: a call through a table that did not
// load is a fault in the caller, who must have asked for it first.
[[noreturn]] void UnloadedLibraryUsed(const std::string& error);

// One library's table, opened by soname and bound by bind (the table's own
// list of functions); what names the library in the reason.
template <typename TApi, typename TBind>
CLoadedApi<TApi> LoadApi(const char* soname, const char* what, TBind bind)
{
  CLoadedApi<TApi> api;
  std::string error;
  void* library = OpenSharedLibrary(soname, error);
  api.Loaded = library != nullptr && bind(library, api.Api, error);
  if (!api.Loaded)
    api.Error = std::string(what) + " could not be loaded: " + error;
  return api;
}

// The table, or null with the reason.
template <typename TApi>
const TApi* LoadedOrReason(const CLoadedApi<TApi>& loaded, std::string& reason)
{
  if (!loaded.Loaded)
  {
    reason = loaded.Error;
    return nullptr;
  }
  return &loaded.Api;
}

// The table of a library the caller has loaded already.
template <typename TApi>
const TApi& LoadedOrStop(const CLoadedApi<TApi>& loaded)
{
  if (!loaded.Loaded)
    UnloadedLibraryUsed(loaded.Error);
  return loaded.Api;
}
