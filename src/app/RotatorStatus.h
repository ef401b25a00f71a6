// The Rotator menu's status line without any toolkit: the address while
// connecting, then each polled azimuth, with the target beside it from a
// turn the daemon accepted until the rotator is within RotatorArrivalDeg of
// it, is stopped or the connection ends; a failed poll shows its error in
// place of the azimuth. Degrees are written with one decimal, without the
// locale. Nothing here fails.
#pragma once

#include <optional>
#include <string>

// Closer than this to its target, degrees, the rotator has arrived.
inline constexpr double RotatorArrivalDeg = 1.0;

// "12.3 deg".
std::string RotatorDegrees(double degrees);

class CRotatorStatus
{
public:
  // A new connection to host (an IPv6 address is bracketed) and port.
  void Connecting(const std::string& host, int port);
  void Position(double azimuthDeg);
  void PollFailed(const std::string& error);
  // The daemon accepted a turn to target.
  void Turning(double targetDeg);
  // Stopped or disconnected: no target any more.
  void Stopped();

  const std::string& Text() const { return Line; }
  std::optional<double> Target() const { return TargetDeg; }
  std::optional<double> Azimuth() const { return AzimuthDeg; }

private:
  void Write();

  std::string Address; // "host:port"
  std::optional<double> AzimuthDeg;
  std::optional<double> TargetDeg;
  std::string Error;
  std::string Line;
};
