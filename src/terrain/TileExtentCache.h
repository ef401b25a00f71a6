// What checking a terrain folder's tiles learnt, kept between runs in a small
// file of ours, one per folder: a later run that finds a tile's file (and an
// ASCII grid's .prj) unchanged knows where the tile lies without opening it,
// so GDAL is loaded only once a position needs one of its cells. Only where
// a tile lies is ever taken from the file: a tile is still checked through
// GDAL before its posts are read. The file is as hostile as any tile: bounded
// in size, read strictly, a damaged or foreign file ignored as a whole and an
// entry no check could have given left out. Failures are silent: a folder
// without a real path, no cache folder, a file that cannot be read or
// written all just mean nothing is remembered.
#pragma once

#include "locator/CacheFiles.h"
#include "terrain/FineTile.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One usable tile as its check found it. Identity and Sidecars (an ASCII
// grid's AsciiGridPrjNames, in order) were taken before the check. Info's
// Path is empty and its Projection null: a projected tile's system is kept
// as System, the WKT its check gave (empty for a geographic tile), and made
// again by the check that comes before its posts are read.
struct CRememberedTile
{
  std::string Name;
  CFileIdentity Identity;
  std::vector<CFileIdentity> Sidecars;
  CFineTileInfo Info;
  std::string System;
};
bool SameRememberedTile(const CRememberedTile& a, const CRememberedTile& b);

// The cache file's text for a folder (its real path) and tiles, and the
// reading of one: false when the text as a whole is not such a file for that
// folder (another format or folder, damaged, cut short, over
// MaxTileExtentBytes); true with the entries that could come from a check,
// others left out. Tiles are written, and read, in name order.
inline constexpr std::size_t MaxTileExtentBytes = std::size_t{32} << 20;
std::string TileExtentText(const std::string& folder, const std::vector<CRememberedTile>& tiles);
bool ReadTileExtentText(std::string_view text, const std::string& folder,
                        std::vector<CRememberedTile>& tiles);
// A text with its last line, the sum over all before it, added.
std::string SealedTileExtentText(std::string_view body);

// One terrain folder's file: read when made; written (a new file, mode 0600,
// renamed over the old) by Save only when what it is to hold differs from
// what it holds. One thread only.
class CTileExtentCache
{
public:
  explicit CTileExtentCache(const std::string& directory);

  // The tile remembered under name for exactly these files, or nullptr.
  const CRememberedTile* Find(const std::string& name, const CFileIdentity& identity,
                              const std::vector<CFileIdentity>& sidecars) const;
  // What the file is to hold from now: all of it, or one tile's entry.
  void Replace(const std::vector<CRememberedTile>& tiles);
  void Put(const CRememberedTile& tile);
  void Drop(const std::string& name);
  void Save();

  // The file's path; empty when nothing is remembered for this folder.
  const std::string& File() const { return Path; }

private:
  std::string Folder; // the folder's real path
  std::string Path;
  std::string Text;   // the file as read or last written
  std::map<std::string, CRememberedTile> Tiles;
  bool Changed = false;
};
