// The texts of the details beside the main window for one location: UTM,
// MGRS at 1 m, the Irish Grid (10 digits) and ITM, and the WGS84 geodesic
// from Home (range, bearing, back bearing), written from the record the one
// conversion gives for those fields. Each text carries its unit; a value
// that cannot be had reads "Invalid" with its reason in the matching Why
// text, and the geodesic reads "No Home" until Home is set. Numbers are
// written without the locale (FixedText).
// Positions are CLocator values (WGS84 degrees); nothing throws.
#pragma once

#include "convert/Conversion.h"

#include <string>

class CLocator;

inline const std::string NoHomeText = "No Home";

struct CDetailTexts
{
  std::string Utm;
  std::string Mgrs;
  std::string IrishGrid;
  std::string ItmEasting;  // "715904 m"
  std::string ItmNorthing; // "734671 m"
  std::string Range;       // "12.345 km" or "7.671 miles"
  std::string Bearing;     // "31.25 deg"
  std::string BackBearing;
  // Why a value reads "Invalid"; empty otherwise.
  std::string UtmWhy;
  std::string MgrsWhy;
  std::string IrishWhy; // for the Irish Grid and ITM
};

// The texts of a record converted for the details' fields (CDetails's
// conversion); home says whether Home was set for it; imperial gives the
// range in miles.
void WriteDetails(const CRecord& record, bool home, bool imperial, CDetailTexts& texts);

// The conversion of the details' fields and their texts, for one location at a time.
class CDetails
{
public:
  CDetails();

  // home is null when no Home is set; imperial gives the range in miles.
  void Describe(const CLocator& location, const CLocator* home, bool imperial,
                CDetailTexts& texts);

private:
  CConversion Conversion;
  CRecord Record;
};
