/*
 * Keeps the rotator's status line as plain text. Each event method updates the address, azimuth,
 * target or error and then calls Write, which rebuilds the whole line from that state, so Text
 * always matches the latest event.
 */
#include "app/RotatorStatus.h"

#include "locator/FixedText.h"
#include "rotator/RotatorBearing.h"


namespace
{
constexpr int AzimuthPrecision = 7;
constexpr int AzimuthDecimals = 1;
} // namespace

std::string RotatorDegrees(double degrees)
{
  return FixedText(degrees, AzimuthPrecision, AzimuthDecimals) + " deg";
}

void CRotatorStatus::Connecting(const std::string& host, int port)
{
  // A host containing a colon is taken as an IPv6 address and bracketed, so host "::1" with port
  // 4533 gives "[::1]:4533".
  const bool bracket = host.find(':') != std::string::npos;
  Address = (bracket ? "[" + host + "]" : host) + ":" + std::to_string(port);
  AzimuthDeg.reset();
  TargetDeg.reset();
  Error.clear();
  Write();
}

void CRotatorStatus::Position(double azimuthDeg)
{
  AzimuthDeg = azimuthDeg;
  Error.clear();
  // The target is dropped once a polled azimuth comes within RotatorArrivalDeg of it, so "turning
  // to" disappears on arrival.
  if (TargetDeg && AzimuthGap(azimuthDeg, *TargetDeg) <= RotatorArrivalDeg)
    TargetDeg.reset();
  Write();
}

void CRotatorStatus::PollFailed(const std::string& error)
{
  Error = error;
  Write();
}

void CRotatorStatus::Turning(double targetDeg)
{
  TargetDeg = targetDeg;
  // A turn to where the rotator already is, within RotatorArrivalDeg, leaves no target to show.
  if (AzimuthDeg && AzimuthGap(*AzimuthDeg, targetDeg) <= RotatorArrivalDeg)
    TargetDeg.reset();
  Write();
}

void CRotatorStatus::Stopped()
{
  TargetDeg.reset();
  Write();
}

void CRotatorStatus::Write()
{
  // An error outranks any azimuth known from earlier: it stays until Position or Connecting clears
  // it.
  if (!Error.empty())
    Line = "Rotator: " + Error;
  else if (!AzimuthDeg)
    Line = "Rotator " + Address + ": connecting...";
  else
  {
    Line = "Rotator " + Address + ": azimuth " + RotatorDegrees(*AzimuthDeg);
    if (TargetDeg)
      Line += ", turning to " + RotatorDegrees(*TargetDeg);
  }
}
