// What a map shows besides its view: which layers are on, Home, the location
// and the sites. Layer names are the words of vorlane-cli --map-layers and of
// the window's settings; ParseMapLayers reports an unknown name as a value.
#pragma once

#include "map/MapProjection.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EMapLayer
{
  Land,         // Natural Earth land, sea, coastlines and borders
  Relief,       // shaded relief from the elevation files in the folder
  Online,       // raster tiles from the XYZ address chosen in Options
  MbTiles,      // raster tiles from an MBTiles file in the folder
  Maidenhead,   // fields, squares and subsquares, by zoom
  NationalGrid, // OS National Grid 100 km squares, then 10 km and 1 km lines
  IrishGrid,    // Irish Grid likewise, within Ireland
  Sites,        // the site list, with names
  Path,         // Home, the location and the short great-circle path
  LongPath,     // the long path too
};

struct CMapLayerRow
{
  EMapLayer Layer;
  const char* Name;
  bool AtStart; // shown when the window first opens, and by --map-layers' default
};

inline constexpr std::array<CMapLayerRow, 10> MapLayerTable{{
  {EMapLayer::Land, "land", true},
  {EMapLayer::Relief, "relief", true},
  {EMapLayer::Online, "online", false},
  {EMapLayer::MbTiles, "mbtiles", true},
  {EMapLayer::Maidenhead, "maidenhead", true},
  {EMapLayer::NationalGrid, "osgrid", true},
  {EMapLayer::IrishGrid, "irishgrid", true},
  {EMapLayer::Sites, "sites", true},
  {EMapLayer::Path, "path", true},
  {EMapLayer::LongPath, "longpath", false},
}};

class CMapLayers
{
public:
  static CMapLayers AtStart();
  bool Has(EMapLayer layer) const { return Bits & Bit(layer); }
  void Set(EMapLayer layer, bool on) { Bits = on ? (Bits | Bit(layer)) : (Bits & ~Bit(layer)); }
  bool operator==(const CMapLayers&) const = default;
  std::string Names() const; // comma-separated, in table order

private:
  static unsigned Bit(EMapLayer layer) { return 1u << unsigned(layer); }
  unsigned Bits = 0;
};

// A comma-separated list of names; on an unknown or empty name, nullopt and the reason.
std::optional<CMapLayers> ParseMapLayers(std::string_view list, std::string& reason);

struct CMapSite
{
  std::string Name; // plain text as read
  double Latitude = 0.0;
  double Longitude = 0.0;
};

struct CMapScene
{
  CMapLayers Layers = CMapLayers::AtStart();
  std::optional<CMapLatLon> Home;
  std::optional<CMapLatLon> Location;
  std::vector<CMapSite> Sites;
};
