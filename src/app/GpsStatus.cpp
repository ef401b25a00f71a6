/*
 * Turns connection events and gpsd reports into one status line, and keeps Home's 6-character
 * square from the last fix so lines about a lost fix or connection can name it; a change of square
 * waits in Change until TakeSquareChange takes it.
 */
#include "app/GpsStatus.h"

#include "locator/Locator.h"

#include <utility>

void CGpsStatus::Connecting(const std::string& host, int port)
{
  // An IPv6 host gets brackets so the port stays distinct: "::1" and 2947 give "[::1]:2947".
  Address = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  Line = "GPS: connecting to gpsd at " + Address + "...";
}

bool CGpsStatus::Report(const CGpsReport& report)
{
  if (!report.Fix)
  {
    Line = Square.empty() ? "GPS: no fix yet" : "GPS: no fix; Home stays in " + Square;
    return false;
  }
  CLocator position(report.Latitude, report.Longitude);
  const std::string square = position.GetMaidenheadTextOfLength(GpsSquareLength);
  // No message for the first fix, while Square is still empty.
  if (!Square.empty() && square != Square)
    Change = "GPS: Home moved into " + square;
  Square = square;
  Line = "GPS: " + std::string(report.Mode >= 3 ? "3D" : "2D") + " fix, ";
  if (report.SatellitesUsed >= 0)
    Line += std::to_string(report.SatellitesUsed) + (report.SatellitesUsed == 1 ? " satellite, " : " satellites, ");
  Line += square;
  return true;
}

void CGpsStatus::Lost(const std::string& why)
{
  Line = "GPS: " + why + "; trying again" + (Square.empty() ? "" : " (Home stays in " + Square + ")");
}

void CGpsStatus::Off()
{
  Line.clear();
  Change.reset();
}

std::optional<std::string> CGpsStatus::TakeSquareChange() { return std::exchange(Change, std::nullopt); }
