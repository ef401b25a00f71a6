/*
 * Registers the --map options, checks them into CMapCommand's numeric fields, and finds the map
 * program that is executed in place of this process. The map program also uses this file to find
 * its way back to the command-line program's folder. CheckMapCommand parses zoom, size and layers
 * only when they are given and otherwise keeps the defaults. It must run before RunMapCommand
 * reads ZoomLevel, Width, Height and LayerSet.
 */
#include "cli/MapCommand.h"

#include "cli/CommandLine.h"
#include "locator/DataFiles.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <unistd.h>

namespace
{
// Accepts only a whole integer that fills the text: "12" reads, while "12px", "" and "+12" do not.
bool ReadWhole(std::string_view text, int& value)
{
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "1024x768" (or X) to whole pixels within the limits.
std::string ReadSize(const std::string& text, int& width, int& height)
{
  // Splits at the first x or X, so "800x600x2" fails because the height "600x2" does not read.
  const std::size_t cross = text.find_first_of("xX");
  const std::string why = "--map-size: \"" + text + "\" is not WIDTHxHEIGHT in pixels, each 16 to " +
                          std::to_string(MapMaxSidePx) + " (1024x768)";
  if (cross == std::string::npos)
    return why;
  const std::string_view all(text);
  if (!ReadWhole(all.substr(0, cross), width) || !ReadWhole(all.substr(cross + 1), height) ||
      width < 16 || height < 16 || width > MapMaxSidePx || height > MapMaxSidePx)
    return why;
  // The area is checked after the sides and in long. For example, 8192x4096 passes the side limit,
  // but its 33554432 pixels exceed 4096*4096 = 16777216.
  if (long(width) * long(height) > MapMaxAreaPx)
    return "--map-size: " + text + " has more than " + std::to_string(MapMaxAreaPx) + " pixels";
  return {};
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
  // Any map option given without --map is refused rather than ignored.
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
  // The centre comes from --map-centre, else the location, else --home; with none of them the map
  // has no place to centre on.
  if (map.Centre.empty() && commandLine.Locations.empty() && commandLine.HomeText.empty())
    return "--map needs a centre: --map-centre, a LOCATION or --home";
  return {};
}

std::string MapProgramPath()
{
  const std::string own = RunningProgramDirectory();
  if (own.empty())
    return {};
  // The macro's relative path is joined to the running program's folder and normalised lexically,
  // so ".." parts are resolved without touching the disk.
  return (std::filesystem::path(own) / VORLANE_MAP_PROGRAM_FROM_CLI).lexically_normal().string();
}

int ExecMapProgram(char** argv, std::ostream& err)
{
  const std::string program = MapProgramPath();
  // Both streams are flushed because execv replaces the process, and text still in their buffers
  // would be lost.
  std::cout.flush();
  err.flush();
  if (!program.empty())
    ::execv(program.c_str(), argv);
  // execv returns only when it fails, so when a program was found, errno holds the reason.
  const std::string why = program.empty() ? "its own file is unknown" : std::strerror(errno);
  err << ProgramName << ": --map: cannot run " << (program.empty() ? "the map program" : program)
      << ": " << why << '\n';
  return 1;
}

std::string CliProgramDirectoryFromMapProgram()
{
  const std::string own = RunningProgramDirectory();
  if (own.empty())
    return {};
  return (std::filesystem::path(own) / VORLANE_CLI_FROM_MAP_PROGRAM).lexically_normal().string();
}
