// CGpsdStream: what gpsd says, from the bytes of its JSON watch stream. Each
// line is one report, of which the class, mode, lat and lon (TPV) and the
// satellites used (SKY) are read; a fix of mode 2 or 3 with a
// position on the globe is reported with the satellites used (from gpsd's sky
// reports, -1 until one came), and the loss of a fix once when it happens.
// Degrees, north and east positive. A line longer than GpsdLineMaxBytes, or
// one that is not a JSON object, is dropped and counted. libgps's own reader
// is not used: it loops for ever on some damaged lines. Nothing throws.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

inline constexpr char GpsdDefaultHost[] = "localhost";
inline constexpr int GpsdDefaultPort = 2947;
// gpsd's longest reports (a sky view of many satellites) are a few kilobytes.
inline constexpr std::size_t GpsdLineMaxBytes = 16384;
// What gpsd is asked once connected: every report, as JSON.
inline constexpr char GpsdWatchCommand[] = "?WATCH={\"enable\":true,\"json\":true};\n";

struct CGpsReport
{
  bool Fix = false;        // false: the fix was lost (or none yet)
  int Mode = 0;            // gpsd's: 0 not seen, 1 no fix, 2 two-dimensional, 3 three-dimensional
  double Latitude = 0.0;   // degrees, with a fix
  double Longitude = 0.0;  // degrees, with a fix
  int SatellitesUsed = -1; // -1: not known yet
};

class CGpsdStream
{
public:
  CGpsdStream();
  ~CGpsdStream();
  CGpsdStream(const CGpsdStream&) = delete;
  CGpsdStream& operator=(const CGpsdStream&) = delete;

  // Takes the next bytes as they came; report hears of each fix and each
  // loss of fix that they complete, in order.
  void Feed(std::string_view bytes, const std::function<void(const CGpsReport&)>& report);
  int DroppedLines() const { return Dropped; }

private:
  void Line(std::string& line, const std::function<void(const CGpsReport&)>& report);

  std::string Pending;
  bool Skipping = false; // inside a line already too long
  int Dropped = 0;
  int Satellites = -1;
  bool HadFix = false;
  bool Started = false;
};
