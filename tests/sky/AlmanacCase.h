// One place and instant with what an independent almanac gives there
// (AlmanacCases.h, made by make-almanac-cases.py).
#pragma once

#include <vector>

struct CAlmanacCase
{
  const char* Name;
  double Latitude;
  double Longitude;
  const char* Instant;
  double SunAzimuth;
  double SunElevation;
  double MoonAzimuth;
  double MoonElevation;
  double MoonDistanceKm; // from the place
  double MoonDeclination; // geocentric
  // Every event of the instant's UTC day, ISO 8601.
  std::vector<const char*> Sunrises;
  std::vector<const char*> Sunsets;
  std::vector<const char*> Moonrises;
  std::vector<const char*> Moonsets;
  std::vector<const char*> CivilDawns;
  std::vector<const char*> CivilDusks;
  bool SunUpAtStart;
  bool MoonUpAtStart;
};

// The moon at or above 5 degrees at both ends.
struct CMutualCase
{
  const char* Name;
  double HomeLatitude;
  double HomeLongitude;
  double Latitude;
  double Longitude;
  const char* Instant;
  std::vector<const char*> Starts;
  std::vector<const char*> Ends;
};
