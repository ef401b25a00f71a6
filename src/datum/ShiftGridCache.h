// A shift grid's nodes kept decoded between runs, in a cache file of ours
// (locator/CacheFiles.h) per grid file: reading them back costs a few
// milliseconds where decoding the grid file costs some twenty. A cache file
// is used only when it was made from this very file (its real path and
// identity) for this layout, and its seal (a CRC-32 of the nodes) holds;
// anything else means false, and the caller reads the grid file itself.
// The nodes read still need the caller's checks of a grid from its file.
#pragma once

#include "datum/ShiftGridFile.h"
#include "locator/CacheFiles.h"

#include <string>

// The cache file's path for the grid file at gridPath (a real path); empty
// when there is no cache folder.
std::string ShiftGridCachePath(const std::string& gridPath);

// The nodes remembered at cachePath for the grid file with this identity and
// layout, into grid (Nodes and factors); false, grid untouched, otherwise.
bool ReadCachedShiftGrid(const std::string& cachePath, const CFileIdentity& identity,
                         const CShiftGridLayout& layout, CShiftGrid& grid);
// Remembers a grid read whole from the file with this identity; false when
// it could not be written (nothing is left behind then).
bool CacheShiftGrid(const std::string& cachePath, const CFileIdentity& identity,
                    const CShiftGridLayout& layout, const CShiftGrid& grid);
