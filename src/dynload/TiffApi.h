// libtiff's functions that read the OSTN15 grid file, from libtiff opened on
// first use (see dynload/LoadedLibrary.h).
// Failures are values: LoadTiff gives null and "libtiff could not be loaded: <why>"
// when the library or one of the functions below is missing; Tiff() is for
// code that runs only after LoadTiff succeeded (it stops the program otherwise).
// Safe to call from any thread; the first call loads.
#pragma once

#include <tiffio.h>

#include <string>

#define VORLANE_TIFF_FUNCTIONS(X) \
  X(TIFFClose) \
  X(TIFFComputeStrip) \
  X(TIFFComputeTile) \
  X(TIFFFdOpen) \
  X(TIFFGetField) \
  X(TIFFGetFieldDefaulted) \
  X(TIFFGetStrileByteCount) \
  X(TIFFIsByteSwapped) \
  X(TIFFIsTiled) \
  X(TIFFReadEncodedStrip) \
  X(TIFFReadEncodedTile) \
  X(TIFFReadRawStrip) \
  X(TIFFReadRawTile) \
  X(TIFFSetErrorHandler) \
  X(TIFFSetWarningHandler)

struct CTiffApi
{
#define VORLANE_API_POINTER(name) decltype(&::name) name = nullptr;
  VORLANE_TIFF_FUNCTIONS(VORLANE_API_POINTER)
#undef VORLANE_API_POINTER
};

// The table, or null with the reason in reason.
const CTiffApi* LoadTiff(std::string& reason);
const CTiffApi& Tiff();
