// The Map window's behaviour without any toolkit: it follows every conversion
// request (the location, Home), the site list and the terrain folder, keeps
// the view (centre, zoom, size) and the layers shown, and turns the user's
// moves into view changes: zoom about the pointer (the centre when the
// pointer is away), pans by drag or by a step of the arrow keys, the
// position under the pointer or the centre cross. It writes the read-out of
// that position (locator, grid reference, latitude/longitude, height) and
// asks for a repaint; drawing itself is the view's, on paint. While the
// window is hidden a request costs nothing but keeping two positions.
// Positions are WGS84 degrees, pixels those of the map's image. Failures are
// values: an unreadable tile header is the height's text, never thrown.
#pragma once

#include "app/RequestListener.h"
#include "convert/Conversion.h"
#include "map/MapScene.h"
#include "map/MapViewport.h"

#include <optional>
#include <string>
#include <string_view>

class CProcessObjects;

// Where the map opens when there is neither a location nor Home.
inline constexpr double MapStartLatitude = 54.0;
inline constexpr double MapStartLongitude = -2.0;
inline constexpr int MapStartZoom = 6;
// An arrow key moves the map by this share of the window's width or height.
inline constexpr double MapPanStepShare = 0.125;

// The read-out of one position, each text plain and short.
struct CMapReadOut
{
  std::string Locator;       // 8 characters
  std::string GridReference; // "TQ 388 773", "Invalid" off the grid
  std::string LatLon;        // decimal degrees, as the main window writes them
  std::string Height;        // "35 m", "Sea", "No Data" or why the tile cannot be read
};

class CMapView
{
public:
  virtual ~CMapView() = default;
  virtual bool IsOnScreen() const = 0;
  // The view, the scene or the layers changed: paint again (later, not now).
  virtual void Repaint() = 0;
  virtual void ShowReadOut(const CMapReadOut& readOut) = 0;
  // The terrain folder's files changed (or were first seen): sources made afresh.
  virtual void FolderChanged(const std::string& folder) = 0;
};

class CMapLogic : public CRequestListener
{
public:
  // objects gives the site list and the terrain folder; it outlives the logic.
  CMapLogic(CMapView& view, const CProcessObjects& objects);

  void RequestDone(const CRecord& record, const CLocator* home) override;
  // The window has just been shown: everything afresh, and the first time
  // the view centred on the location (else Home, else the start).
  void Shown();
  // Home moved without a request (none has run yet): Home, the sites and the
  // folder read again from the process objects.
  void Reread() { Refresh(true); }
  void Resized(int widthPx, int heightPx);

  // steps > 0 zooms in; about the pointer when it is over the map, else the centre.
  void ZoomBy(int steps);
  // Moves what is shown by dx, dy pixels (positive: the map moves left/up).
  void PanBy(double dx, double dy);
  // One arrow key's step: -1, 0 or 1 each way.
  void PanStep(int stepsRight, int stepsDown);
  void PointerAt(double px, double py);
  void PointerLeft();
  // The pointer's position when it is over the map, else the centre cross.
  CMapPixel Aim() const;
  CMapLatLon PositionAt(const CMapPixel& pixel) const { return Viewport.LatLonAt(pixel.X, pixel.Y); }
  // False when there is no location to centre on.
  bool CentreOnLocation();
  void SetLayers(const CMapLayers& layers);

  // The great-circle bearing from Home to a position, for the rotator; false
  // with the reason without Home or at Home.
  bool BearingFromHome(const CMapLatLon& to, double& bearingDeg, std::string& why);

  const CMapViewport& View() const { return Viewport; }
  const CMapScene& Scene() const { return MapScene; }
  // The read-out last written.
  const CMapReadOut& ReadOut() const { return LastReadOut; }

private:
  // Home, the sites and the folder as they are now, and a repaint; the
  // read-out anew when the view moved or the folder changed.
  void Refresh(bool viewMoved);
  void ReadHome();
  void ReadSites();
  void WriteReadOut();

  CMapView& MapView;
  const CProcessObjects& Objects;
  CMapViewport Viewport;
  CMapScene MapScene;
  std::optional<CMapPixel> Pointer;
  bool Placed = false; // centred once, at the first showing
  int SitesRead = -1;  // the site list's count when last read
  std::string FolderStamp;
  bool FolderSeen = false;
  CConversion ReadOutConversion;
  CRecord ReadOutRecord;
  CConversion PathConversion;
  CRecord PathRecord;
  CMapReadOut LastReadOut;
};

// The online tile address as the user typed it: empty (no online tiles) or a
// template the tile source takes (map/TileAddress.h). False with the reason.
bool CheckMapTileTemplate(std::string_view address, std::string& reason);

// The layers kept in the settings: their names, comma-separated; "none" for
// no layer, and the start's when what is kept does not read.
std::string MapLayersSetting(const CMapLayers& layers);
CMapLayers MapLayersFromSetting(std::string_view setting);
