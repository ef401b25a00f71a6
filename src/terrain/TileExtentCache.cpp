/*
 * Writes and reads the per-folder text file that remembers checked tiles, and keeps it in step
 * with a map of them. TileExtentText lays out a header naming the folder, a table of
 * coordinate-system texts each written once, one line per tile pointing into that table by index,
 * and a sealing line. ReadTileExtentText checks the seal first, then parses field by field with
 * CCursor: any malformed field fails the whole file, while entries Plausible rejects are quietly
 * dropped. CTileExtentCache reads the file on construction, and Find, Put, Drop or Replace work on
 * the map and set Changed. Save writes only when the text it would now produce differs from the
 * one last read or written.
 */
#include "terrain/TileExtentCache.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The first line names the format; a change of layout is a new version, and
// an old file is then simply not read.
constexpr std::string_view Magic = "vorlane tile extents 1\n";
// Bounds on the texts the reader accepts; a length prefix over its bound fails the whole file, not
// just the entry.
constexpr std::size_t MaxNameBytes = 255;          // NAME_MAX
constexpr std::size_t MaxFolderBytes = PATH_MAX;
constexpr std::size_t MaxSystemBytes = 1 << 20;    // a WKT2 text is a few KiB
constexpr std::size_t MaxSpacingBytes = 64;        // "2.25 x 1 m"
constexpr long long NanosecondsPerSecond = 1000000000;
// Wider than any tile's check allows (its last posts within a minute of the
// poles and the date line; a projected tile's footprint on the globe).
constexpr double MaxLatitude = 91.0;   // degrees
constexpr double MaxLongitude = 181.0; // degrees

// Writing: numbers in their shortest exact form, texts as length:bytes.
void Put(std::string& out, long long value)
{
  // Twenty-four characters hold any long long in decimal with its sign, so to_chars cannot run out
  // of room here.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}
void PutUnsigned(std::string& out, unsigned long long value)
{
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}
void Put(std::string& out, double value)
{
  // to_chars without a format gives the shortest text that reads back to the same double, so
  // Number restores exactly the value written and SameRememberedTile can compare with ==.
  char text[40];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}
// A text is its byte count, a colon, then the bytes unchanged, so spaces and newlines in it need
// no escaping; "ab c" becomes 4:ab c.
void PutText(std::string& out, std::string_view text)
{
  PutUnsigned(out, text.size());
  out += ':';
  out += text;
}
// Seven numbers, space separated, in the order CCursor::Identity reads them back.
void Put(std::string& out, const CFileIdentity& id)
{
  PutUnsigned(out, id.Device);
  out += ' ';
  PutUnsigned(out, id.Inode);
  for (const long long value : {id.Size, id.ModifiedSec, id.ModifiedNsec, id.ChangedSec, id.ChangedNsec})
    out += ' ', Put(out, value);
}

// Reading: each field exactly as written, one space between fields.
class CCursor
{
public:
  explicit CCursor(std::string_view text) : Rest(text) {}

  // Consumes word only when the rest starts with it; on a mismatch nothing is consumed.
  bool Literal(std::string_view word)
  {
    if (Rest.substr(0, word.size()) != word)
      return false;
    Rest.remove_prefix(word.size());
    return true;
  }
  bool Space() { return Literal(" "); }
  bool LineEnd() { return Literal("\n"); }
  bool AtEnd() const { return Rest.empty(); }
  std::string_view Remaining() const { return Rest; }

  template <typename T>
  bool Whole(T& value)
  {
    // from_chars takes no leading space or plus sign, so a field must start right at the cursor; a
    // value out of the type's range, or a minus sign for an unsigned field, fails instead of
    // wrapping.
    const auto [end, error] = std::from_chars(Rest.data(), Rest.data() + Rest.size(), value);
    if (error != std::errc() || end == Rest.data())
      return false;
    Rest.remove_prefix(static_cast<std::size_t>(end - Rest.data()));
    return true;
  }
  bool Number(double& value)
  {
    const auto [end, error] =
      std::from_chars(Rest.data(), Rest.data() + Rest.size(), value, std::chars_format::general);
    // NaN is refused here; infinities still parse and are left to Plausible's finiteness checks.
    if (error != std::errc() || end == Rest.data() || std::isnan(value))
      return false;
    Rest.remove_prefix(static_cast<std::size_t>(end - Rest.data()));
    return true;
  }
  bool Flag(bool& value)
  {
    if (Literal("0"))
      value = false;
    else if (Literal("1"))
      value = true;
    else
      return false;
    return true;
  }
  // Reads the length:bytes form PutText writes; fails when the length exceeds most, or claims more
  // bytes than remain, as with 10:abc at the end of the text.
  bool Text(std::size_t most, std::string& text)
  {
    std::size_t size = 0;
    if (!Whole(size) || size > most || !Literal(":") || Rest.size() < size)
      return false;
    text.assign(Rest.substr(0, size));
    Rest.remove_prefix(size);
    return true;
  }
  bool Identity(CFileIdentity& id)
  {
    return Whole(id.Device) && Space() && Whole(id.Inode) && Space() && Whole(id.Size) && Space() &&
           Whole(id.ModifiedSec) && Space() && Whole(id.ModifiedNsec) && Space() &&
           Whole(id.ChangedSec) && Space() && Whole(id.ChangedNsec);
  }

private:
  std::string_view Rest;
};

bool Finite(double value) { return std::isfinite(value); }

// Size and both nanosecond parts must lie in range, nanoseconds in [0, 1e9); device, inode and
// seconds are not bounded.
bool PlausibleIdentity(const CFileIdentity& id)
{
  return id.Size >= 0 && id.ModifiedNsec >= 0 && id.ModifiedNsec < NanosecondsPerSecond &&
         id.ChangedNsec >= 0 && id.ChangedNsec < NanosecondsPerSecond;
}

// An entry a check of a tile in the folder could have given: a name the
// folder's listing checks (one whose name gives no cell), the .prj names of
// an ASCII grid, a size and place on the globe a check accepts.
bool Plausible(const CRememberedTile& t, std::size_t systems, int system)
{
  const CFineTileInfo& i = t.Info;
  int lat = 0;
  int lon = 0;
  // Rejects names holding a slash or NUL (the two-character string puts NUL in the set), names no
  // tile kind uses, and names TileNameCell maps to a cell.
  if (t.Name.empty() || t.Name.size() > MaxNameBytes ||
      t.Name.find_first_of(std::string("/\0", 2)) != std::string::npos || !IsAnyFineTileName(t.Name) ||
      TileNameCell(t.Name, lat, lon))
    return false;
  // An ASCII grid carries one identity per .prj name AsciiGridPrjNames gives for it; any other
  // tile carries none.
  const std::size_t sidecars = IsAsciiGridName(t.Name) ? AsciiGridPrjNames(t.Name).size() : 0;
  if (t.Sidecars.size() != sidecars || !PlausibleIdentity(t.Identity) ||
      !std::all_of(t.Sidecars.begin(), t.Sidecars.end(), PlausibleIdentity))
    return false;
  // At least 2 by 2 posts; the product is taken in long long so Rows * Cols cannot overflow before
  // the MaxFineTilePosts bound.
  if (i.Rows < 2 || i.Cols < 2 || static_cast<long long>(i.Rows) * i.Cols > MaxFineTilePosts)
    return false;
  if (!Finite(i.Lat0) || !Finite(i.Lon0) || !Finite(i.DLat) || !Finite(i.DLon) || !(i.DLat > 0.0) ||
      !(i.DLon > 0.0))
    return false;
  // The southern and eastern edges from the north-west corner: Lat0 55, Rows 3601, DLat 1/3600
  // gives south 55 - 1.00028 = 53.99972, inside the 91 degree bound.
  const double south = i.Lat0 - i.Rows * i.DLat;
  const double east = i.Lon0 + i.Cols * i.DLon;
  if (!(i.Lat0 <= MaxLatitude && south >= -MaxLatitude && i.Lon0 >= -MaxLongitude && east <= MaxLongitude))
    return false;
  // The writer puts 0 for NoData when HasNoData is off, so any other value there cannot come from
  // TileExtentText.
  if (!i.HasNoData && i.NoData != 0.0)
    return false;
  // Geographic tiles are written with index -1 and no system; any other negative index is
  // rejected.
  if (system < 0)
    return system == -1 && t.System.empty();
  // A projected tile needs an index inside the system table, a finite grid origin, positive grid
  // steps and a non-empty printable-ASCII spacing.
  return static_cast<std::size_t>(system) < systems && !t.System.empty() && Finite(i.GridX0) &&
         Finite(i.GridY0) && Finite(i.GridDX) && Finite(i.GridDY) && i.GridDX > 0.0 &&
         i.GridDY > 0.0 && !i.Spacing.empty() &&
         std::all_of(i.Spacing.begin(), i.Spacing.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// Parses one tile line after its "tile " keyword, in exactly the field order TileExtentText
// writes; false means the line is malformed, which the caller treats as a damaged file.
bool ReadTile(CCursor& in, const std::vector<std::string>& systems, CRememberedTile& t, int& system)
{
  CFineTileInfo& i = t.Info;
  std::size_t sidecars = 0;
  if (!(in.Text(MaxNameBytes, t.Name) && in.Space() && in.Identity(t.Identity) && in.Space() &&
        in.Whole(sidecars) && sidecars <= 2))
    return false;
  // The count was already capped at 2, so a huge count cannot make this allocate.
  t.Sidecars.resize(sidecars);
  for (CFileIdentity& sidecar : t.Sidecars)
    if (!(in.Space() && in.Identity(sidecar)))
      return false;
  if (!(in.Space() && in.Whole(i.Rows) && in.Space() && in.Whole(i.Cols) && in.Space() &&
        in.Number(i.Lat0) && in.Space() && in.Number(i.Lon0) && in.Space() && in.Number(i.DLat) &&
        in.Space() && in.Number(i.DLon) && in.Space() && in.Flag(i.HasNoData) && in.Space() &&
        in.Number(i.NoData) && in.Space() && in.Flag(i.WholeMetres) && in.Space() && in.Whole(system)))
    return false;
  if (system >= 0)
  {
    if (!(in.Space() && in.Number(i.GridX0) && in.Space() && in.Number(i.GridY0) && in.Space() &&
          in.Number(i.GridDX) && in.Space() && in.Number(i.GridDY) && in.Space() &&
          in.Text(MaxSpacingBytes, i.Spacing)))
      return false;
    // An index past the table leaves System empty; Plausible then drops the entry, since it checks
    // the same index against the table size.
    if (static_cast<std::size_t>(system) < systems.size())
      t.System = systems[static_cast<std::size_t>(system)];
  }
  // File is not stored in the text; setting it from the name lets SameRememberedTile match an
  // entry after a round trip.
  i.File = t.Name;
  return in.LineEnd();
}

} // namespace

// Compares field by field with == on doubles, which holds for the exact values to_chars and
// from_chars round-trip; Info members not listed here are not compared.
bool SameRememberedTile(const CRememberedTile& a, const CRememberedTile& b)
{
  const CFineTileInfo& x = a.Info;
  const CFineTileInfo& y = b.Info;
  return a.Name == b.Name && a.Identity == b.Identity && a.Sidecars == b.Sidecars &&
         a.System == b.System && x.File == y.File && x.Rows == y.Rows && x.Cols == y.Cols &&
         x.Lat0 == y.Lat0 && x.Lon0 == y.Lon0 && x.DLat == y.DLat && x.DLon == y.DLon &&
         x.HasNoData == y.HasNoData && x.NoData == y.NoData && x.WholeMetres == y.WholeMetres &&
         x.GridX0 == y.GridX0 && x.GridY0 == y.GridY0 && x.GridDX == y.GridDX &&
         x.GridDY == y.GridDY && x.Spacing == y.Spacing;
}

// Each distinct non-empty System goes into the table once, in the order tiles first use it, so a
// tile line gives its system as an index: systems A, B, A and none get 0, 1, 0 and -1. Tiles are
// written in the order given.
std::string TileExtentText(const std::string& folder, const std::vector<CRememberedTile>& tiles)
{
  std::string out(Magic);
  out += "folder ";
  PutText(out, folder);
  out += '\n';
  std::vector<std::string> systems;
  for (const CRememberedTile& t : tiles)
    if (!t.System.empty() && std::find(systems.begin(), systems.end(), t.System) == systems.end())
    {
      systems.push_back(t.System);
      out += "system ";
      PutText(out, t.System);
      out += '\n';
    }
  for (const CRememberedTile& t : tiles)
  {
    const CFineTileInfo& i = t.Info;
    out += "tile ";
    PutText(out, t.Name);
    out += ' ';
    Put(out, t.Identity);
    out += ' ';
    PutUnsigned(out, t.Sidecars.size());
    for (const CFileIdentity& sidecar : t.Sidecars)
      out += ' ', Put(out, sidecar);
    for (const long long whole : {static_cast<long long>(i.Rows), static_cast<long long>(i.Cols)})
      out += ' ', Put(out, whole);
    for (const double number : {i.Lat0, i.Lon0, i.DLat, i.DLon})
      out += ' ', Put(out, number);
    // NoData is written as 0 when absent, which Plausible requires on reading.
    out += i.HasNoData ? " 1 " : " 0 ";
    Put(out, i.HasNoData ? i.NoData : 0.0);
    out += i.WholeMetres ? " 1 " : " 0 ";
    const auto system = std::find(systems.begin(), systems.end(), t.System);
    if (t.System.empty())
      out += "-1";
    else
    {
      Put(out, static_cast<long long>(system - systems.begin()));
      for (const double number : {i.GridX0, i.GridY0, i.GridDX, i.GridDY})
        out += ' ', Put(out, number);
      out += ' ';
      PutText(out, i.Spacing);
    }
    out += '\n';
  }
  return SealedTileExtentText(out);
}

// Appends "end ", the hex of Fnv1a's sum over the whole body and a newline; ReadTileExtentText
// recomputes it over the same bytes.
std::string SealedTileExtentText(std::string_view body)
{
  return std::string(body) + "end " + HashDigits(Fnv1a(body)) + "\n";
}

bool ReadTileExtentText(std::string_view text, const std::string& folder,
                        std::vector<CRememberedTile>& tiles)
{
  tiles.clear();
  // The sum over all before the last line first: nothing of a damaged file
  // is looked at further.
  constexpr std::size_t EndLineBytes = 4 + 16 + 1; // "end " hex "\n"
  // A text too large, or too short for the format line plus the sealing line, fails before any
  // hashing.
  if (text.size() > MaxTileExtentBytes || text.size() < Magic.size() + EndLineBytes)
    return false;
  // The sealing line is taken as the last 21 bytes; unless it is exactly the sum recomputed over
  // the rest, the whole file is refused.
  const std::string_view body = text.substr(0, text.size() - EndLineBytes);
  if (text.substr(body.size()) != "end " + HashDigits(Fnv1a(body)) + "\n")
    return false;
  CCursor in(body);
  std::string named;
  // A file written for another folder, as after its real path changed, is refused as a whole.
  if (!(in.Literal(Magic) && in.Literal("folder ") && in.Text(MaxFolderBytes, named) && in.LineEnd() &&
        named == folder))
    return false;
  std::vector<std::string> systems;
  // All system lines come before any tile line; a system line after a tile stops the tile loop and
  // fails the AtEnd check.
  while (in.Literal("system "))
  {
    std::string system;
    if (!(in.Text(MaxSystemBytes, system) && in.LineEnd()))
      return false;
    systems.push_back(std::move(system));
  }
  // Tiles in name order, each name once: one out of order is left out.
  std::vector<CRememberedTile> read;
  std::string last;
  while (in.Literal("tile "))
  {
    CRememberedTile tile;
    int system = -1;
    if (!ReadTile(in, systems, tile, system))
      return false;
    // Names must rise strictly: last starts empty, and an out-of-order or repeated name is skipped
    // without moving last, so a, c, b, d keeps a, c and d. The order is checked before Plausible,
    // so an implausible entry still moves last.
    const bool inOrder = tile.Name > last;
    if (inOrder)
      last = tile.Name;
    if (inOrder && Plausible(tile, systems.size(), system))
      read.push_back(std::move(tile));
  }
  // Any unparsed remainder, such as an unknown keyword, fails the file.
  if (!in.AtEnd())
    return false;
  // tiles is filled only on success; every false return leaves it cleared.
  tiles = std::move(read);
  return true;
}

CTileExtentCache::CTileExtentCache(const std::string& directory)
{
  // realpath resolves links, . and .., so one folder reached by different paths uses one file; on
  // failure Path stays empty and Save does nothing.
  char* real = ::realpath(directory.c_str(), nullptr);
  if (real == nullptr)
    return;
  Folder = real;
  std::free(real);
  const std::string cacheFolder = CacheFolder();
  if (cacheFolder.empty())
    return;
  Path = cacheFolder + "/" + CacheFileName("tile-extents", Folder);
  std::vector<CRememberedTile> tiles;
  // A file that was read but not accepted sets Changed, so the next Save replaces it, or removes
  // it when there are no tiles; Text is cleared so Save never mistakes the unusable text for what
  // it would write.
  if (!ReadCacheFile(Path, MaxTileExtentBytes, Text) || !ReadTileExtentText(Text, Folder, tiles))
  {
    // Nothing usable: whatever stands there is replaced by the next Save.
    Changed = !Text.empty();
    Text.clear();
    return;
  }
  for (CRememberedTile& tile : tiles)
  {
    // The name is copied first because moving the tile moves its Name too.
    std::string name = tile.Name;
    Tiles.emplace(std::move(name), std::move(tile));
  }
}

// A hit needs the same name and exactly the same identity for the tile file and for each sidecar,
// in order; any change to the file or its .prj misses.
const CRememberedTile* CTileExtentCache::Find(const std::string& name, const CFileIdentity& identity,
                                              const std::vector<CFileIdentity>& sidecars) const
{
  const auto found = Tiles.find(name);
  return found != Tiles.end() && found->second.Identity == identity &&
             found->second.Sidecars == sidecars
           ? &found->second
           : nullptr;
}

void CTileExtentCache::Replace(const std::vector<CRememberedTile>& tiles)
{
  // On duplicate names the first tile is kept, since emplace does not overwrite.
  std::map<std::string, CRememberedTile> now;
  for (const CRememberedTile& tile : tiles)
    now.emplace(tile.Name, tile);
  // Both maps run in name order, so a pairwise comparison finds any added, dropped or altered
  // entry; unchanged input leaves Changed as it was.
  const bool same = now.size() == Tiles.size() &&
                    std::equal(now.begin(), now.end(), Tiles.begin(), [](const auto& a, const auto& b) {
                      return SameRememberedTile(a.second, b.second);
                    });
  if (!same)
  {
    Tiles = std::move(now);
    Changed = true;
  }
}

void CTileExtentCache::Put(const CRememberedTile& tile)
{
  const auto found = Tiles.find(tile.Name);
  // Putting an identical entry does not set Changed.
  if (found != Tiles.end() && SameRememberedTile(found->second, tile))
    return;
  Tiles.insert_or_assign(tile.Name, tile);
  Changed = true;
}

void CTileExtentCache::Drop(const std::string& name)
{
  if (Tiles.erase(name) != 0)
    Changed = true;
}

void CTileExtentCache::Save()
{
  // Changed is cleared whether or not the write below succeeds.
  if (!Changed || Path.empty())
    return;
  Changed = false;
  std::vector<CRememberedTile> tiles;
  tiles.reserve(Tiles.size());
  // Taken from the map, so tiles reach TileExtentText in name order, as ReadTileExtentText
  // requires.
  for (const auto& [name, tile] : Tiles)
    tiles.push_back(tile);
  std::string text = TileExtentText(Folder, tiles);
  // Text is the file as last read or written, so an unchanged result skips the write, as when a
  // later Put restored an entry.
  if (text == Text)
    return;
  // An empty folder's file is removed rather than written.
  if (tiles.empty())
  {
    ::unlink(Path.c_str());
    Text.clear();
    return;
  }
  // Text takes the new text only once the write succeeded, so it keeps matching what is on disk.
  if (text.size() <= MaxTileExtentBytes && WriteCacheFile(Path, {text}))
    Text = std::move(text);
}
