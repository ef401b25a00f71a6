// Where the two stations of a logged contact are, and the path between them.
// Positions are WGS84 degrees (north and east positive). A Maidenhead locator
// stands for the exact centre of the square it names, at whatever length it
// has; an ADIF location is the text "XDDD MM.MMM". Readers report a text they
// refuse by returning false, leaving their output untouched. Distances are km,
// azimuths degrees true in [0, 360).
#pragma once

#include <string_view>

struct CContactPosition
{
  double Latitude = 0.0;
  double Longitude = 0.0;
};

// A locator of 2 to 12 characters, any case, that the locator reader accepts.
bool ReadLocatorCentre(std::string_view text, CContactPosition& at);

// The centre of the 6-character square holding a locator of 6 or more
// characters; a shorter one names no such square.
bool ReadSubsquareCentre(std::string_view text, CContactPosition& at);

// ADIF's "XDDD MM.MMM": N or S for a latitude up to 90, E or W for a longitude
// up to 180, three digits of degrees, a blank, minutes below 60 with three
// decimals. Nothing else, not even a blank around it.
bool ReadAdifLatitude(std::string_view text, double& degrees);
bool ReadAdifLongitude(std::string_view text, double& degrees);

enum class EEarthModel
{
  Ellipsoid, // the WGS84 geodesic
  Sphere,    // the window's range and bearing (sphere of EarthRadius)
};

enum class EPathWay
{
  Short,
  Long, // leaves opposite to the short way and goes the rest of the way round
};

struct CContactPath
{
  double DistanceKm = 0.0;
  double AzimuthDeg = 0.0;
};

CContactPath FindContactPath(const CContactPosition& from, const CContactPosition& to,
                             EEarthModel earth, EPathWay way);

// The rule of the IARU Region 1 VHF contests: 111.2 km for each degree of the
// great-circle angle, by the spherical law of cosines.
double ContestDistanceKm(const CContactPosition& from, const CContactPosition& to);
