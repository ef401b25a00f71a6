// vorlane-cli --map FILE.png: the map the window draws, rendered without a
// display. --map-centre (any notation; default the location given, else
// Home), --map-zoom 1-18 (default 6), --map-size WxH (default 1024x768),
// --map-layers (comma-separated layer names; default those the window
// starts with); --home, --sites and --terrain as usual, and the location to
// mark as the one LOCATION argument. Failures are values: a usage text from
// the check (exit 2), an exit status from the run (0 written; 1 the image
// could not be written; 2 a location that does not read).
// The drawing needs Qt, which vorlane-cli does not load: it checks the
// options and then runs the map program (MapProgramPath) in its place, which
// draws with RunMapCommand.
#pragma once

#include "map/MapScene.h"

#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}
struct CCommandLine;
class COstn15;

inline constexpr int MapDefaultZoom = 6;
inline constexpr int MapDefaultWidthPx = 1024;
inline constexpr int MapDefaultHeightPx = 768;
inline constexpr int MapMaxSidePx = 8192;
inline constexpr long MapMaxAreaPx = 4096L * 4096L;

struct CMapCommand
{
  std::string File; // empty: no map
  std::string Centre;
  std::string Zoom;
  std::string Size;
  std::string Layers;
  // Filled by CheckMapCommand.
  int ZoomLevel = MapDefaultZoom;
  int Width = MapDefaultWidthPx;
  int Height = MapDefaultHeightPx;
  CMapLayers LayerSet = CMapLayers::AtStart();
};

void AddMapOptions(CLI::App& app, CMapCommand& map);

// After the other options are read: empty when they go together and read,
// else why not.
std::string CheckMapCommand(CCommandLine& commandLine);

// In the map program, which links Qt.
int RunMapCommand(const CCommandLine& commandLine, std::ostream& err);

// Where the map program is: a fixed way from vorlane-cli's own file, the same
// in the build tree as once installed; empty when the program's own file is
// not known.
std::string MapProgramPath();

// Runs the map program with the same arguments in place of this process;
// returns only when it cannot be run, with exit status 1 and the reason on err.
int ExecMapProgram(char** argv, std::ostream& err);

// The map program, which lies in another folder, looks for the data where
// vorlane-cli does (see locator/DataFiles.h).
std::string CliProgramDirectoryFromMapProgram();
