// What the window says of the GPS link, without any toolkit: the status line
// ("GPS: 3D fix, 8 satellites, IO91WM"), whether a report moves Home, and
// once, when Home's 6-character square changes, a message saying so. Losing
// gpsd or the fix is said in the line; Home keeps its last value. Nothing
// here fails.
#pragma once

#include "gps/GpsdStream.h"

#include <optional>
#include <string>

// The square named when Home moves: 6 characters, about 5 x 2.5 km.
inline constexpr int GpsSquareLength = 6;

class CGpsStatus
{
public:
  // A new connection to host (an IPv6 address is bracketed) and port.
  void Connecting(const std::string& host, int port);
  // gpsd said something: true when Home is to move to the report's position.
  bool Report(const CGpsReport& report);
  // The connection failed or ended; the link tries again on its own.
  void Lost(const std::string& why);
  void Off();

  const std::string& Text() const { return Line; }
  // "GPS: Home moved into IO91WN" once per change of square, then nothing.
  std::optional<std::string> TakeSquareChange();

private:
  std::string Address;
  std::string Square; // Home's square from the last fix; empty before one
  std::optional<std::string> Change;
  std::string Line;
};
