/*
 * Wraps dlopen and dlsym, turning a null result into dlerror's text or, when dlerror gives none, a
 * fallback naming the library or symbol.
 */
#include "dynload/LoadedLibrary.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

void* OpenSharedLibrary(const char* soname, std::string& error)
{
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
  {
    const char* why = dlerror();
    error = why != nullptr ? why : std::string("cannot open ") + soname;
  }
  return library;
}

void* FindSharedSymbol(void* library, const char* name, std::string& error)
{
  // Clears any earlier error, so the dlerror read after a null dlsym describes this lookup only.
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr)
  {
    const char* why = dlerror();
    error = why != nullptr ? why : std::string("no symbol ") + name;
  }
  return address;
}

void UnloadedLibraryUsed(const std::string& error)
{
  std::fprintf(stderr, "vorlane: %s\n", error.c_str());
  std::abort();
}
