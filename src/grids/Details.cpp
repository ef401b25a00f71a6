#include "grids/Details.h"

#include "locator/Units.h"
#include "grids/IrishGrid.h"
#include "grids/WorldGrids.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The ellipsoid's figures are good to far below these; more would be noise to
// the reader, fewer would hide the difference from the sphere.
constexpr int EllipsoidRangeDecimals = 3;   // metres
constexpr int EllipsoidBearingDecimals = 2; // about 1 m at 3 km
constexpr int TextBytes = 64;

std::string Fixed(double value, int decimals, const char* unit)
{
  char text[TextBytes];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

// 359.996 would print as 360.00; both name north, written one way.
std::string BearingDegrees(double degrees)
{
  constexpr double FullTurn = 360.0;
  std::string text = Fixed(degrees, EllipsoidBearingDecimals, "deg");
  return std::strtod(text.c_str(), nullptr) >= FullTurn ? Fixed(0.0, EllipsoidBearingDecimals, "deg") : text;
}

std::string Metres(double metres)
{
  return std::to_string(std::llround(metres)) + " m";
}
} // namespace

void DescribeDetails(const CLocator& location, const CLocator* home, bool imperial,
                     CDetailTexts& texts)
{
  texts.UtmWhy.clear();
  texts.MgrsWhy.clear();
  texts.IrishWhy.clear();
  if (!location.IsValid())
  {
    for (std::string* text : {&texts.Utm, &texts.Mgrs, &texts.IrishGrid, &texts.ItmEasting,
                              &texts.ItmNorthing, &texts.Range, &texts.Bearing, &texts.BackBearing})
      *text = InvalidText;
    texts.UtmWhy = texts.MgrsWhy = texts.IrishWhy = "no valid location";
    return;
  }
  const double latitude = location.GetLatitude();
  const double longitude = location.GetLongitude();

  const CUtmPosition utm = UtmFromPosition(latitude, longitude);
  texts.Utm = UtmText(utm);
  texts.UtmWhy = utm.Reason;
  const CGridText mgrs = MgrsFromUtm(utm, latitude);
  texts.Mgrs = mgrs.Text;
  texts.MgrsWhy = mgrs.Reason;

  const CGridText irish = IrishGridFromPosition(latitude, longitude);
  texts.IrishGrid = irish.Text;
  texts.IrishWhy = irish.Reason;
  const CIrishGridMetres itm = ItmMetres(latitude, longitude);
  texts.ItmEasting = itm.Valid ? Metres(itm.Easting) : InvalidText;
  texts.ItmNorthing = itm.Valid ? Metres(itm.Northing) : InvalidText;
  if (texts.IrishWhy.empty())
    texts.IrishWhy = itm.Reason;

  if (!home || !home->IsValid())
  {
    texts.Range = texts.Bearing = texts.BackBearing = NoHomeText;
    return;
  }
  const CEllipsoidPath path =
      EllipsoidPath(home->GetLatitude(), home->GetLongitude(), latitude, longitude);
  if (!path.Valid)
  {
    texts.Range = texts.Bearing = texts.BackBearing = InvalidText;
    return;
  }
  texts.Range = imperial ? Fixed(path.RangeKm * MilesPerKilometre, EllipsoidRangeDecimals, "miles")
                         : Fixed(path.RangeKm, EllipsoidRangeDecimals, "km");
  texts.Bearing = BearingDegrees(path.BearingDeg);
  texts.BackBearing = BearingDegrees(path.BackBearingDeg);
}
