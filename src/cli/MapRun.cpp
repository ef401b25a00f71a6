/*
 * Draws --map inside the Qt map program. It reads home, the location and the centre with one
 * CLocationReader, loads the sites, and builds a CMapScene. It then draws the scene twice in an
 * offscreen GUI application: the first drawing starts the tile requests, and the second comes
 * after waiting up to MapTileWaitLimit. Every usage error returns 2 before any Qt object is made,
 * and only a failed PNG save returns 1.
 */
#include "cli/MapCommand.h"

#include "cli/CommandLine.h"
#include "cli/LineInput.h"
#include "cli/SiteCommand.h"
#include "convert/Conversion.h"
#include "map/MapRasterSources.h"
#include "map/MapRenderer.h"
#include "map/NaturalEarth.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <memory>
#include <ostream>

namespace
{
constexpr int ExitWritten = 0;
constexpr int ExitNotWritten = 1;
constexpr int ExitUsage = 2;
// A map run waits this long at most for its relief and MBTiles tiles.
constexpr std::chrono::seconds MapTileWaitLimit{120};

// The text is trimmed as the conversion trims lines, and only latitude and longitude are kept.
bool ReadPlace(CLocationReader& reader, const std::string& text, CMapLatLon& place, std::string& error)
{
  CLocator location;
  if (!reader.Read(TrimLine(text), location, error))
    return false;
  place = {location.GetLatitude(), location.GetLongitude()};
  return true;
}

// Qt's own notes (a missing runtime folder and the like) are not the user's business.
void QuietQt(QtMsgType, const QMessageLogContext&, const QString&) {}

// Painting text needs a GUI application; only a map run pays for one.
std::unique_ptr<QGuiApplication> MakeGuiApplication()
{
  // When an application already exists, none is made and null is returned; the existing one serves
  // for painting.
  if (QGuiApplication::instance())
    return nullptr;
  qInstallMessageHandler(QuietQt);
  // The offscreen platform lets text be painted without a display; it has to be set before the
  // application is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QGuiApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "vorlane-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}
} // namespace

int RunMapCommand(const CCommandLine& commandLine, std::ostream& err)
{
  const CMapCommand& map = commandLine.Map;
  CLocationReader reader(commandLine.Options.From);
  std::string error;
  CMapScene scene;
  scene.Layers = map.LayerSet;
  auto usage = [&](const std::string& why) {
    err << ProgramName << ": " << why << "\nRun with --help for more information.\n";
    return ExitUsage;
  };
  CMapLatLon place;
  if (!commandLine.HomeText.empty())
  {
    if (!ReadPlace(reader, commandLine.HomeText, place, error))
      return usage("--home: " + error);
    scene.Home = place;
  }
  if (!commandLine.Locations.empty())
  {
    if (!ReadPlace(reader, commandLine.Locations.front(), place, error))
      return usage(commandLine.Locations.front() + ": " + error);
    scene.Location = place;
  }
  // The centre defaults to the location, then Home, then a default CMapLatLon; a --map-centre that
  // reads overrides all of these.
  CMapLatLon centre = scene.Location ? *scene.Location : scene.Home.value_or(CMapLatLon{});
  if (!map.Centre.empty() && !ReadPlace(reader, map.Centre, centre, error))
    return usage("--map-centre: " + error);
  if (!commandLine.SiteFile.empty())
  {
    const CSiteFileRead read = ReadCommandLineSites(commandLine);
    if (!read.Opened)
      return usage("cannot open site list " + commandLine.SiteFile + ": " + read.Error);
    // Lines of the site list that do not read are reported, but the sites that did read are still
    // drawn.
    ReportSiteRead(read, commandLine.SiteFile, err);
    for (const CPoint& site : read.Sites)
      scene.Sites.push_back({site.GetName(), site.GetLocation().GetLatitude(), site.GetLocation().GetLongitude()});
  }

  // Held until the function returns so that both drawings have their application; it is null when
  // one already existed.
  const std::unique_ptr<QGuiApplication> application = MakeGuiApplication();
  const CMapViewport view(centre.Latitude, centre.Longitude, map.ZoomLevel, map.Width, map.Height);
  std::string folder = FindNaturalEarthFolder();
  CMapRenderer renderer(folder.empty() ? std::string(NaturalEarthFolderName) : folder);
  CMapRasterOptions rasterOptions;
  rasterOptions.Folder = commandLine.Options.TerrainDirectory;
  rasterOptions.Relief = scene.Layers.Has(EMapLayer::Relief);
  rasterOptions.MbTiles = scene.Layers.Has(EMapLayer::MbTiles);
  CMapRasterSources sources(rasterOptions);
  // The first drawing asks for the view's tiles; the second has them.
  RenderMapImage(renderer, view, scene, sources.Rasters());
  // The wait is bounded, so a slow or missing tile source delays the run by at most two minutes
  // and then draws what has come.
  sources.WaitForPending(MapTileWaitLimit);
  const QImage image = RenderMapImage(renderer, view, scene, sources.Rasters());
  for (const std::string& problem : renderer.Problems())
    err << ProgramName << ": map: " << problem << '\n';
  // Renderer problems are only reported; a failed save is the only thing that ends the run with 1.
  if (!image.save(QString::fromStdString(map.File), "PNG"))
  {
    err << ProgramName << ": cannot write " << map.File << '\n';
    return ExitNotWritten;
  }
  return ExitWritten;
}
