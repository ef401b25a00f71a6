// The results of one conversion as fields, in one table: each field's name
// (vorlane-cli's --fields names and JSON keys), its kind, the computation it
// needs, whether it needs Home or a site list, whether it is printed by
// default, and how its value and presence are read from a record. The
// conversion's work, the default list and both output forms follow from the
// table, so a new field is one row here and its value in the record.
// A bad --fields list is reported as a value: false and a message for the user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CRecord;

enum class EField
{
  Input,
  Valid,
  Error,
  Name,
  Latitude,
  Longitude,
  Decimal,
  Dms,
  Maidenhead,
  Ngr,
  Easting,
  Northing,
  Datum,
  HeightM,
  Height,
  HeightSource,
  RangeKm,
  Range,
  BearingDeg,
  BackBearingDeg,
  // The world's grids and the ellipsoid (src/grids): printed only when named
  // in --fields, so that the default columns stay as they were.
  Utm,
  Mgrs,
  IrishGrid,
  ItmEasting,
  ItmNorthing,
  RangeEllipsoidKm,
  BearingEllipsoidDeg,
  BackBearingEllipsoidDeg,
  // The sun and the moon (src/sky) at the conversion's instant, and the
  // events of its UTC day; printed only when named.
  SunAzimuthDeg,
  SunElevationDeg,
  MoonAzimuthDeg,
  MoonElevationDeg,
  MoonDistanceKm,
  SunriseUtc,
  SunsetUtc,
  MoonriseUtc,
  MoonsetUtc,
  HomeMoonAzimuthDeg,
  HomeMoonElevationDeg,
  MutualMoonStartUtc,
  MutualMoonEndUtc,
};

inline constexpr int FieldCount = static_cast<int>(EField::MutualMoonEndUtc) + 1;

enum class EFieldKind
{
  Text,     // written by the conversion: "Invalid" where there is no location
  UserText, // as given (input, site and tile names): may hold control characters
  Integer,
  Real,
  Bool,
};

// The computation a field needs; the conversion does each one wanted once.
enum class EFieldGroup
{
  Input, // the input as read: no work
  Decimal,
  Dms,
  Maidenhead,
  Grid, // the National Grid: reference, metres and the datum that gave them
  Height,
  Range, // the great circle from Home
  Utm,   // UTM and MGRS share one projection
  IrishGrid,
  Itm,
  Ellipsoid, // the WGS84 geodesic from Home
  SkyNow,    // the sun and moon at the instant
  SkyDay,    // the rises and sets of the instant's UTC day
  SkyHome,   // the moon at Home, and above the window's elevation at both ends
};

inline constexpr int FieldGroupCount = static_cast<int>(EFieldGroup::SkyHome) + 1;

// One field's value in a record. Present false: no value (an empty column,
// JSON null); only the member of the field's kind is meaningful.
struct CFieldValue
{
  bool Present = true;
  std::string_view Text;
  long long Integer = 0;
  double Real = 0.0;
  bool Flag = false;
};

struct CFieldRow
{
  EField Field;
  std::string_view Name;
  EFieldKind Kind;
  EFieldGroup Group;
  bool NeedsHome;
  bool NeedsSites;
  // Left out of the default list.
  bool Extra;
  // The JSON object leaves the key out, rather than null, when there is no value.
  bool JsonOmitsAbsent;
  CFieldValue (*Read)(const CRecord& record);
  // The record's own text of a text field (null for the others).
  std::string CRecord::*Text;
};

const CFieldRow& FieldRow(EField field);
inline CFieldValue ReadField(EField field, const CRecord& record)
{
  return FieldRow(field).Read(record);
}

std::string_view FieldName(EField field);
// Every field name in the default order, comma separated: "input, valid, ...".
std::string FieldNameList();

// Fields that need --home, and the one that needs --sites.
bool IsHomeField(EField field);
bool IsSiteField(EField field);
// Fields left out of the default list.
bool IsExtraField(EField field);
EFieldGroup FieldGroup(EField field);

// Every field that the run can fill, in the default order: name only with
// sites, the range fields only with a Home, datum only when OSTN15 is the
// choice (so that the Helmert default prints what it always has); no extra field.
std::vector<EField> DefaultFields(bool sites, bool home, bool ostn15 = false);

// Reads "a,b,c" (blanks around names allowed). False with a message when a
// name is unknown, repeated, missing, or needs an option that was not given.
bool ParseFieldList(std::string_view list, bool sites, bool home, std::vector<EField>& fields,
                    std::string& error);
