/*
 * Turns one location into the Details texts. CDetails runs a conversion set up for the detail
 * fields, with or without Home. WriteDetails then copies the grid texts and formats the ITM metres
 * and the geodesic with their units.
 */
#include "app/DetailsText.h"

#include "grids/IrishGrid.h"
#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/Units.h"

#include <vector>

namespace
{
// The ellipsoid's figures are good to far below these; more would be noise to
// the reader, fewer would hide the difference from the sphere.
constexpr int EllipsoidRangeDecimals = 3;   // metres
constexpr int EllipsoidBearingDecimals = 2; // about 1 m at 3 km

const std::vector<EField> DetailFields = {
    EField::Utm,         EField::Mgrs,          EField::IrishGrid,
    EField::ItmEasting,  EField::ItmNorthing,   EField::RangeEllipsoidKm,
    EField::BearingEllipsoidDeg, EField::BackBearingEllipsoidDeg,
};

CConversionOptions DetailOptions()
{
  CConversionOptions options;
  options.NgrDigits = IrishGridMaxDigits; // the Irish Grid to 1 m
  return options;
}

std::string Fixed(double value, int decimals, const char* unit)
{
  return FixedText(value, FixedTextMaxPrecision, decimals) + " " + unit;
}

// 359.996 would print as 360.00; both name north, written one way.
std::string BearingDegrees(double degrees)
{
  constexpr double FullTurn = 360.0;
  // Compared after rounding to the printed decimals, so 359.994 keeps its value while anything
  // that would print as 360.00 becomes 0.00.
  if (FixedRound(degrees, FixedTextMaxPrecision, EllipsoidBearingDecimals) >= FullTurn)
    degrees = 0.0;
  return Fixed(degrees, EllipsoidBearingDecimals, "deg");
}

std::string Metres(int metres) { return std::to_string(metres) + " m"; }
} // namespace

void WriteDetails(const CRecord& record, bool home, bool imperial, CDetailTexts& texts)
{
  texts.Utm = record.Utm;
  texts.Mgrs = record.Mgrs;
  texts.IrishGrid = record.IrishGrid;
  texts.UtmWhy = record.UtmReason;
  texts.MgrsWhy = record.MgrsReason;
  // The Irish Grid's reason when it has one, otherwise ITM's, since both share one hint.
  texts.IrishWhy = record.IrishGridReason.empty() ? record.ItmReason : record.IrishGridReason;
  texts.ItmEasting = record.Itm ? Metres(record.Itm->Easting) : InvalidText;
  texts.ItmNorthing = record.Itm ? Metres(record.Itm->Northing) : InvalidText;
  // Checked in this order: an invalid location makes every geodesic field Invalid even without
  // Home, No Home comes next, and a valid record with Home but no ellipsoid path also reads
  // Invalid.
  if (!record.Valid)
  {
    texts.Range = texts.Bearing = texts.BackBearing = InvalidText;
    return;
  }
  if (!home)
  {
    texts.Range = texts.Bearing = texts.BackBearing = NoHomeText;
    return;
  }
  if (!record.Ellipsoid)
  {
    texts.Range = texts.Bearing = texts.BackBearing = InvalidText;
    return;
  }
  const CHomePath& path = *record.Ellipsoid;
  // The range is kept in km; miles are derived from it by the factor and are still printed to
  // three decimals.
  texts.Range = imperial ? Fixed(path.RangeKm * MilesPerKilometre, EllipsoidRangeDecimals, "miles")
                         : Fixed(path.RangeKm, EllipsoidRangeDecimals, "km");
  texts.Bearing = BearingDegrees(path.BearingDeg);
  texts.BackBearing = BearingDegrees(path.BackBearingDeg);
}

CDetails::CDetails() : Conversion(DetailOptions(), DetailFields) {}

void CDetails::Describe(const CLocator& location, const CLocator* home, bool imperial,
                        CDetailTexts& texts)
{
  // A Home that is not valid counts as none, so its fields read No Home.
  const bool hasHome = home != nullptr && home->IsValid();
  if (hasHome)
    Conversion.SetHome(*home);
  else
    Conversion.ClearHome();
  CLocator scratch = location; // the conversion may read a grid reference afresh
  Conversion.Describe(scratch, Record);
  WriteDetails(Record, hasHome, imperial, texts);
}
