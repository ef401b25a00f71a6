// The Irish Grid (TM75 datum, EPSG:29903) and Irish Transverse Mercator
// (ETRS89/IRENET95, EPSG:2157) of a WGS84 position, through PROJ. Each uses
// the transformation PROJ ranks first with the data Debian ships (its name is
// IrishGridTransformationName / ItmTransformationName), the same one for every
// point, so that results do not jump where areas of use end.
// Positions are WGS84 degrees (north and east positive), grid values metres
// from each grid's false origin. Only positions on the island of Ireland or in
// its waters (IsInIrelandOrItsWaters) have a grid position.
// Failures are values: Valid false with a short Reason; nothing throws.
// Each thread has its own PROJ context, made at its first call.
#pragma once

#include "grids/WorldGrids.h"

#include <string>
#include <string_view>
#include <vector>

// Digits of an Irish Grid reference: even, 2 (10 km) to 10 (1 m).
inline constexpr int IrishGridMinDigits = 2;
inline constexpr int IrishGridMaxDigits = 10;

// A polygon round the island about 20 km offshore, that keeps to the Irish
// side of the North Channel and the Irish Sea (Kintyre, the Rhins of
// Galloway, the Isle of Man and Wales lie outside).
bool IsInIrelandOrItsWaters(double latitude, double longitude);

struct CIrishGridMetres
{
  bool Valid = false;
  std::string Reason;
  double Easting = 0.0;  // metres, unrounded
  double Northing = 0.0; // metres, unrounded
};

CIrishGridMetres IrishGridMetres(double latitude, double longitude);
CIrishGridMetres ItmMetres(double latitude, double longitude);

// "O 15234 34012": the 100 km square's letter and the digits of easting and
// northing within it, truncated to the cell the digits name.
CGridText IrishGridFromPosition(double latitude, double longitude,
                                int digits = IrishGridMaxDigits);

// One letter (A-Z but I, any case) and 2..10 digits, half easting and half
// northing, blanks allowed after the letter and between the halves (which
// then have equal lengths): "O 15 34", "O1534", "o 152 340". The position is
// the centre of the cell named, so writing it again with as many digits gives
// the same reference.
bool ReadIrishGrid(std::string_view text, double& latitude, double& longitude,
                   std::string& reason);
bool LooksLikeIrishGrid(std::string_view text);

// ITM metres back to a position (in Ireland or its waters only).
bool ItmToPosition(double easting, double northing, double& latitude, double& longitude,
                   std::string& reason);

// The names of the transformations in use, as PROJ gives them; empty when
// PROJ could not make one.
std::string IrishGridTransformationName();
std::string ItmTransformationName();

// Many points at once, in place, with no test of where they fall (the map's
// grid lines): the inverse takes grid metres (x easting, y northing) to
// degrees (x longitude, y latitude), the forward the other way. False when
// PROJ has no transformation; a point it cannot transform becomes NaN.
bool IrishGridTransformPoints(bool inverse, std::vector<double>& x, std::vector<double>& y);
