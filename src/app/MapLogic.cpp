/*
 * Holds the map's state apart from Qt: the viewport, the scene (location, home, sites, layers) and
 * the pointer. It tells its CMapView what to repaint and what to show. Request results arrive
 * through RequestDone and view events through Shown, Resized, ZoomBy, PanBy and PointerAt, and
 * each updates the viewport and, while the view is on screen, the read-out of the aimed pixel.
 * Refresh rereads home and sites from the shared process objects and watches the terrain folder's
 * stamp, reopening terrain and telling the view when it changes.
 */
#include "app/MapLogic.h"

#include "map/TileAddress.h"

#include "app/ReachLogic.h"
#include "app/VorlaneLogic.h"
#include "locator/LocatorConstants.h"
#include "terrain/Gtopo30Grid.h"

#include <algorithm>
#include <cmath>

namespace
{
// The read-out asks for four fields; the path conversion only for range and bearing from home.
const std::vector<EField> ReadOutFields = {EField::Decimal, EField::Maidenhead, EField::Ngr,
                                           EField::Height};
const std::vector<EField> PathFields = {EField::RangeKm, EField::BearingDeg};
// Written when no layer is on, since Names() is then empty. It sets "none" apart from an
// unreadable setting, which falls back to the starting layers.
const std::string NoLayersSetting = "none";
const char* const MbTilesExtension = ".mbtiles";

CConversionOptions ReadOutOptions()
{
  // A few posts per look-up: the pointer moves over many tiles.
  CConversionOptions options;
  options.TerrainReading = ETerrainReading::PerRequest;
  return options;
}
} // namespace

// The viewport is 1 by 1 pixel until the first Resized.
CMapLogic::CMapLogic(CMapView& view, const CProcessObjects& objects)
  : MapView(view), Objects(objects),
    Viewport(MapStartLatitude, MapStartLongitude, MapStartZoom, 1, 1),
    ReadOutConversion(ReadOutOptions(), ReadOutFields), PathConversion(CConversionOptions(), PathFields)
{
}

// The scene is updated even while hidden, so a later show draws the latest. On screen, the view
// moves only if the location falls outside its pixels: in a 640-pixel-wide view, x = 700 recentres
// it. Refresh rewrites the read-out only when the view moved.
void CMapLogic::RequestDone(const CRecord& record, const CLocator* home)
{
  MapScene.Location.reset();
  if (record.Valid)
    MapScene.Location = CMapLatLon{record.Latitude, record.Longitude};
  MapScene.Home.reset();
  if (home != nullptr)
    MapScene.Home = CMapLatLon{home->GetLatitude(), home->GetLongitude()};
  if (!MapView.IsOnScreen())
    return;
  // A location typed elsewhere that falls off the map brings the map to it.
  bool moved = false;
  if (MapScene.Location)
  {
    const CMapPixel at = Viewport.PixelOf(MapScene.Location->Latitude, MapScene.Location->Longitude);
    moved = at.X < 0.0 || at.Y < 0.0 || at.X >= Viewport.Width() || at.Y >= Viewport.Height();
    if (moved)
      Viewport.CentreOn(MapScene.Location->Latitude, MapScene.Location->Longitude);
  }
  Refresh(moved);
}

// Only on the first show: home is read, and the map centres on the location, else on home, else
// stays at the start position. Every show refreshes as if moved.
void CMapLogic::Shown()
{
  if (!Placed)
  {
    Placed = true;
    ReadHome();
    if (MapScene.Location)
      Viewport.CentreOn(MapScene.Location->Latitude, MapScene.Location->Longitude);
    else if (MapScene.Home)
      Viewport.CentreOn(MapScene.Home->Latitude, MapScene.Home->Longitude);
  }
  Refresh(true);
}

void CMapLogic::Resized(int widthPx, int heightPx)
{
  // The centre stays where it is on the ground.
  const CMapLatLon centre = Viewport.Centre();
  Viewport.Resize(widthPx, heightPx);
  Viewport.CentreOn(centre.Latitude, centre.Longitude);
  WriteReadOut();
  MapView.Repaint();
}

// The read-out and the repaint happen only when ZoomAbout reports a change.
void CMapLogic::ZoomBy(int steps)
{
  const CMapPixel about = Aim();
  if (Viewport.ZoomAbout(about.X, about.Y, Viewport.Zoom() + steps))
  {
    WriteReadOut();
    MapView.Repaint();
  }
}

void CMapLogic::PanBy(double dx, double dy)
{
  Viewport.PanBy(dx, dy);
  WriteReadOut();
  MapView.Repaint();
}

// Each step is MapPanStepShare of the view's side, rounded and at least 1 pixel. A 640-pixel width
// with a share of 0.25 gives 160 pixels.
void CMapLogic::PanStep(int stepsRight, int stepsDown)
{
  PanBy(stepsRight * std::max(1.0, std::round(Viewport.Width() * MapPanStepShare)),
        stepsDown * std::max(1.0, std::round(Viewport.Height() * MapPanStepShare)));
}

void CMapLogic::PointerAt(double px, double py)
{
  Pointer = CMapPixel{px, py};
  WriteReadOut();
}

void CMapLogic::PointerLeft()
{
  Pointer.reset();
  WriteReadOut();
}

CMapPixel CMapLogic::Aim() const
{
  if (Pointer)
    return *Pointer;
  return {Viewport.Width() / 2.0, Viewport.Height() / 2.0};
}

bool CMapLogic::CentreOnLocation()
{
  if (!MapScene.Location)
    return false;
  Viewport.CentreOn(MapScene.Location->Latitude, MapScene.Location->Longitude);
  WriteReadOut();
  MapView.Repaint();
  return true;
}

void CMapLogic::SetLayers(const CMapLayers& layers)
{
  if (layers == MapScene.Layers)
    return;
  MapScene.Layers = layers;
  MapView.Repaint();
}

// Home is read afresh. It fails with a reason when there is no home, when no path can be
// described, or when the point lies closer than HomePathMinRangeKm.
bool CMapLogic::BearingFromHome(const CMapLatLon& to, double& bearingDeg, std::string& why)
{
  // Home as it is now, though no request may have told of it yet.
  ReadHome();
  if (!MapScene.Home)
  {
    why = NoHomeReason;
    return false;
  }
  PathConversion.SetHome(CLocator(MapScene.Home->Latitude, MapScene.Home->Longitude));
  CLocator there(to.Latitude, to.Longitude);
  if (!PathConversion.Describe(there, PathRecord) || !PathRecord.Path)
  {
    why = NoLocationReason;
    return false;
  }
  if (PathRecord.Path->RangeKm < HomePathMinRangeKm)
  {
    why = AtHomeReason;
    return false;
  }
  bearingDeg = PathRecord.Path->BearingDeg;
  return true;
}

void CMapLogic::ReadHome()
{
  MapScene.Home.reset();
  if (Objects.HomeSet && Objects.HomeLocator.IsValid())
    MapScene.Home = CMapLatLon{Objects.HomeLocator.GetLatitude(), Objects.HomeLocator.GetLongitude()};
}

// The first refresh always counts as a folder change, through FolderSeen, so the view gets its
// first FolderChanged here.
void CMapLogic::Refresh(bool viewMoved)
{
  ReadHome();
  ReadSites();
  // Tiles that came or went change the relief, the MBTiles and the heights.
  const std::string stamp = TerrainFolderStamp(Objects.TerrainDirectory, MbTilesExtension);
  const bool folderChanged = !FolderSeen || stamp != FolderStamp;
  if (folderChanged)
  {
    FolderSeen = true;
    FolderStamp = stamp;
    ReadOutConversion.ReopenTerrain(Objects.TerrainDirectory);
    MapView.FolderChanged(Objects.TerrainDirectory);
  }
  // The same spot under the same tiles reads out the same.
  if (viewMoved || folderChanged)
    WriteReadOut();
  MapView.Repaint();
}

void CMapLogic::ReadSites()
{
  // Sites are only ever added to the list (imports), so a count tells.
  const int count = Objects.SiteList.GetCount();
  if (count == SitesRead)
    return;
  SitesRead = count;
  MapScene.Sites.clear();
  MapScene.Sites.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    const CPoint site = Objects.SiteList.GetPoint(i);
    MapScene.Sites.push_back({site.GetName(), site.GetLatitude(), site.GetLongitude()});
  }
}

// Does nothing while hidden. If the position cannot be described, all four fields show
// InvalidText. A terrain header error shows its text in the height field. Skipped tiles are taken
// and dropped here.
void CMapLogic::WriteReadOut()
{
  if (!MapView.IsOnScreen())
    return;
  const CMapPixel aim = Aim();
  const CMapLatLon at = Viewport.LatLonAt(aim.X, aim.Y);
  CLocator location(at.Latitude, at.Longitude);
  if (!ReadOutConversion.Describe(location, ReadOutRecord))
  {
    LastReadOut = {InvalidText, InvalidText, InvalidText, InvalidText};
    MapView.ShowReadOut(LastReadOut);
    return;
  }
  try
  {
    ReadOutConversion.LookUpHeight(ReadOutRecord);
  }
  catch (const CTerrainHeaderError& error)
  {
    ReadOutRecord.Height = error.what();
  }
  ReadOutConversion.TakeSkippedTiles(); // the main window's tool tip lists those
  LastReadOut = {ReadOutRecord.Maidenhead, ReadOutRecord.Ngr, ReadOutRecord.Decimal, ReadOutRecord.Height};
  MapView.ShowReadOut(LastReadOut);
}

// An empty address is accepted as none; reason is written only on failure.
bool CheckMapTileTemplate(std::string_view address, std::string& reason)
{
  if (address.empty())
    return true;
  const std::optional<std::string> problem = CheckTileTemplate(std::string(address));
  if (problem)
    reason = *problem;
  return !problem;
}

std::string MapLayersSetting(const CMapLayers& layers)
{
  const std::string names = layers.Names();
  return names.empty() ? NoLayersSetting : names;
}

// "none" gives no layers; a setting that fails to parse gives the starting layers, and its reason
// is not used.
CMapLayers MapLayersFromSetting(std::string_view setting)
{
  if (setting == NoLayersSetting)
    return CMapLayers();
  std::string reason;
  const std::optional<CMapLayers> layers = ParseMapLayers(setting, reason);
  return layers ? *layers : CMapLayers::AtStart();
}
