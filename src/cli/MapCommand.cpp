#include "cli/MapCommand.h"

#include "cli/CommandLine.h"
#include "cli/LineInput.h"
#include "cli/SiteCommand.h"
#include "convert/Conversion.h"
#include "map/MapRasterSources.h"
#include "map/MapRenderer.h"
#include "map/NaturalEarth.h"

#include <CLI/CLI.hpp>
#include <QGuiApplication>
#include <QImage>

#include <charconv>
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

bool ReadWhole(std::string_view text, int& value)
{
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "1024x768" (or X) to whole pixels within the limits.
std::string ReadSize(const std::string& text, int& width, int& height)
{
  const std::size_t cross = text.find_first_of("xX");
  const std::string why = "--map-size: \"" + text + "\" is not WIDTHxHEIGHT in pixels, each 16 to " +
                          std::to_string(MapMaxSidePx) + " (1024x768)";
  if (cross == std::string::npos)
    return why;
  const std::string_view all(text);
  if (!ReadWhole(all.substr(0, cross), width) || !ReadWhole(all.substr(cross + 1), height) ||
      width < 16 || height < 16 || width > MapMaxSidePx || height > MapMaxSidePx)
    return why;
  if (long(width) * long(height) > MapMaxAreaPx)
    return "--map-size: " + text + " has more than " + std::to_string(MapMaxAreaPx) + " pixels";
  return {};
}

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
  if (QGuiApplication::instance())
    return nullptr;
  qInstallMessageHandler(QuietQt);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorlane-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}
} // namespace

void AddMapOptions(CLI::App& app, CMapCommand& map)
{
  app.add_option("--map", map.File,
                 "Draws the map to this PNG file: Home, the location (the LOCATION\n"
                 "argument), the path, the sites and the grids, as the window does");
  app.add_option("--map-centre", map.Centre,
                 "Centre of the map, any notation (default the location, else Home)");
  app.add_option("--map-zoom", map.Zoom, "Zoom of the map, 1 to 18")->default_str("6");
  app.add_option("--map-size", map.Size, "Size of the map in pixels, WIDTHxHEIGHT")
      ->default_str("1024x768");
  app.add_option("--map-layers", map.Layers,
                 "Layers of the map, comma-separated: land,relief,mbtiles,\n"
                 "maidenhead,osgrid,irishgrid,sites,path,longpath (online only in the window)\n"
                 "(default " + CMapLayers::AtStart().Names() + ")");
}

std::string CheckMapCommand(CCommandLine& commandLine)
{
  CMapCommand& map = commandLine.Map;
  const bool asked = !map.Centre.empty() || !map.Zoom.empty() || !map.Size.empty() || !map.Layers.empty();
  if (map.File.empty())
    return asked ? "--map-centre, --map-zoom, --map-size and --map-layers need --map FILE.png" : "";
  if (commandLine.Locations.size() > 1)
    return "--map marks one location, not " + std::to_string(commandLine.Locations.size());
  if (!map.Zoom.empty() && (!ReadWhole(map.Zoom, map.ZoomLevel) || map.ZoomLevel < MinMapZoom ||
                            map.ZoomLevel > MaxMapZoom))
    return "--map-zoom: \"" + map.Zoom + "\" is not a whole zoom from " + std::to_string(MinMapZoom) +
           " to " + std::to_string(MaxMapZoom);
  if (!map.Size.empty())
    if (std::string why = ReadSize(map.Size, map.Width, map.Height); !why.empty())
      return why;
  if (!map.Layers.empty())
  {
    std::string why;
    const std::optional<CMapLayers> layers = ParseMapLayers(map.Layers, why);
    if (!layers)
      return "--map-layers: " + why;
    // Asked for and silently left out would pass for a map with no tiles there.
    if (layers->Has(EMapLayer::Online))
      return "--map-layers: online tiles are drawn only in the Map window; vorlane-cli downloads nothing";
    map.LayerSet = *layers;
  }
  if (map.Centre.empty() && commandLine.Locations.empty() && commandLine.HomeText.empty())
    return "--map needs a centre: --map-centre, a LOCATION or --home";
  return {};
}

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
  CMapLatLon centre = scene.Location ? *scene.Location : scene.Home.value_or(CMapLatLon{});
  if (!map.Centre.empty() && !ReadPlace(reader, map.Centre, centre, error))
    return usage("--map-centre: " + error);
  if (!commandLine.SiteFile.empty())
  {
    const CSiteFileRead read = ReadCommandLineSites(commandLine);
    if (!read.Opened)
      return usage("cannot open site list " + commandLine.SiteFile + ": " + read.Error);
    ReportSiteRead(read, commandLine.SiteFile, err);
    for (const CPoint& site : read.Sites)
      scene.Sites.push_back({site.GetName(), site.GetLocation().GetLatitude(), site.GetLocation().GetLongitude()});
  }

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
  sources.WaitForPending(MapTileWaitLimit);
  const QImage image = RenderMapImage(renderer, view, scene, sources.Rasters());
  for (const std::string& problem : renderer.Problems())
    err << ProgramName << ": map: " << problem << '\n';
  if (!image.save(QString::fromStdString(map.File), "PNG"))
  {
    err << ProgramName << ": cannot write " << map.File << '\n';
    return ExitNotWritten;
  }
  return ExitWritten;
}
