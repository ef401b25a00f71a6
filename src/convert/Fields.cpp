#include "convert/Fields.h"

#include "convert/Conversion.h"
#include "convert/Notation.h"
#include "locator/TextScan.h"

#include <array>

namespace
{
using K = EFieldKind;
using G = EFieldGroup;

CFieldValue Absent()
{
  CFieldValue value;
  value.Present = false;
  return value;
}

CFieldValue Text(std::string_view text)
{
  CFieldValue value;
  value.Text = text;
  return value;
}

CFieldValue Real(bool present, double real)
{
  CFieldValue value;
  value.Present = present;
  value.Real = real;
  return value;
}

CFieldValue Integer(bool present, long long integer)
{
  CFieldValue value;
  value.Present = present;
  value.Integer = integer;
  return value;
}

// A row whose value is one of the record's texts, always there.
template <std::string CRecord::*Member>
CFieldValue StoredText(const CRecord& r)
{
  return Text(r.*Member);
}

constexpr CFieldRow TextRow(EField field, std::string_view name, EFieldGroup group,
                            CFieldValue (*read)(const CRecord&), std::string CRecord::*text,
                            bool extra = false, bool home = false)
{
  return {field, name, K::Text, group, home, false, extra, false, read, text};
}

constexpr CFieldRow NumberRow(EField field, std::string_view name, EFieldKind kind,
                              EFieldGroup group, CFieldValue (*read)(const CRecord&),
                              bool extra = false, bool home = false)
{
  return {field, name, kind, group, home, false, extra, false, read, nullptr};
}

// A UTC time of the sky's day, empty where there is none.
template <std::string CSkyFields::*Member>
CFieldValue SkyTime(const CRecord& r)
{
  const std::string& text = r.Sky.*Member;
  return text.empty() ? Absent() : Text(text);
}

template <double CSkyPlace::*Member, CSkyPlace CSkyFields::*Body>
CFieldValue SkyNumber(const CRecord& r)
{
  return Real(r.Valid && r.Sky.HasPlaces, (r.Sky.*Body).*Member);
}

constexpr CFieldRow SkyTimeRow(EField field, std::string_view name, EFieldGroup group,
                               CFieldValue (*read)(const CRecord&), bool home = false)
{
  return {field, name, K::Text, group, home, false, true, false, read, nullptr};
}

// In the order of EField; the notations' fields take their names from the notations' table.
constexpr std::array<CFieldRow, FieldCount> Rows = {{
    {EField::Input, "input", K::UserText, G::Input, false, false, false, false,
     StoredText<&CRecord::Input>, nullptr},
    {EField::Valid, "valid", K::Bool, G::Input, false, false, false, false,
     [](const CRecord& r) {
       CFieldValue value;
       value.Flag = r.Valid;
       return value;
     },
     nullptr},
    // "error" is there only when the input was not valid.
    {EField::Error, "error", K::UserText, G::Input, false, false, false, true,
     [](const CRecord& r) { return r.Valid ? Absent() : Text(r.Error); }, nullptr},
    {EField::Name, "name", K::UserText, G::Input, false, true, false, false,
     StoredText<&CRecord::Name>, nullptr},
    NumberRow(EField::Latitude, "latitude", K::Real, G::Input,
              [](const CRecord& r) { return Real(r.Valid, r.Latitude); }),
    NumberRow(EField::Longitude, "longitude", K::Real, G::Input,
              [](const CRecord& r) { return Real(r.Valid, r.Longitude); }),
    TextRow(EField::Decimal, NamesOf(LocatorFormatDecimal).FieldName, G::Decimal,
            StoredText<&CRecord::Decimal>, &CRecord::Decimal),
    TextRow(EField::Dms, NamesOf(LocatorFormatDms).FieldName, G::Dms, StoredText<&CRecord::Dms>,
            &CRecord::Dms),
    TextRow(EField::Maidenhead, NamesOf(LocatorFormatMaidenhead).FieldName, G::Maidenhead,
            StoredText<&CRecord::Maidenhead>, &CRecord::Maidenhead),
    TextRow(EField::Ngr, NamesOf(LocatorFormatGridReference).FieldName, G::Grid,
            StoredText<&CRecord::Ngr>, &CRecord::Ngr),
    NumberRow(EField::Easting, "easting", K::Integer, G::Grid,
              [](const CRecord& r) { return Integer(r.Grid.has_value(), r.Grid ? r.Grid->Easting : 0); }),
    NumberRow(EField::Northing, "northing", K::Integer, G::Grid,
              [](const CRecord& r) { return Integer(r.Grid.has_value(), r.Grid ? r.Grid->Northing : 0); }),
    // The datum of a point is that of its grid results.
    {EField::Datum, "datum", K::Text, G::Grid, false, false, false, false,
     [](const CRecord& r) { return r.Valid ? Text(DatumName(r.Datum())) : Absent(); }, nullptr},
    NumberRow(EField::HeightM, "height_m", K::Integer, G::Height,
              [](const CRecord& r) { return Integer(r.HasHeight, r.HeightM); }),
    TextRow(EField::Height, "height", G::Height, StoredText<&CRecord::Height>, &CRecord::Height),
    // No tile: no value (the file name is as the folder gives it).
    {EField::HeightSource, "height_source", K::UserText, G::Height, false, false, false, false,
     [](const CRecord& r) { return r.HeightSource.empty() ? Absent() : Text(r.HeightSource); },
     nullptr},
    NumberRow(EField::RangeKm, "range_km", K::Real, G::Range,
              [](const CRecord& r) { return Real(r.Path.has_value(), r.Path ? r.Path->RangeKm : 0.0); },
              false, true),
    TextRow(EField::Range, "range", G::Range, StoredText<&CRecord::Range>, &CRecord::Range, false,
            true),
    NumberRow(EField::BearingDeg, "bearing_deg", K::Real, G::Range,
              [](const CRecord& r) { return Real(r.Path.has_value(), r.Path ? r.Path->BearingDeg : 0.0); },
              false, true),
    NumberRow(EField::BackBearingDeg, "back_bearing_deg", K::Real, G::Range,
              [](const CRecord& r) {
                return Real(r.Path.has_value(), r.Path ? r.Path->BackBearingDeg : 0.0);
              },
              false, true),
    TextRow(EField::Utm, "utm", G::Utm, StoredText<&CRecord::Utm>, &CRecord::Utm, true),
    TextRow(EField::Mgrs, "mgrs", G::Utm, StoredText<&CRecord::Mgrs>, &CRecord::Mgrs, true),
    TextRow(EField::IrishGrid, "irish_grid", G::IrishGrid, StoredText<&CRecord::IrishGrid>,
            &CRecord::IrishGrid, true),
    NumberRow(EField::ItmEasting, "itm_easting", K::Integer, G::Itm,
              [](const CRecord& r) { return Integer(r.Itm.has_value(), r.Itm ? r.Itm->Easting : 0); },
              true),
    NumberRow(EField::ItmNorthing, "itm_northing", K::Integer, G::Itm,
              [](const CRecord& r) { return Integer(r.Itm.has_value(), r.Itm ? r.Itm->Northing : 0); },
              true),
    NumberRow(EField::RangeEllipsoidKm, "range_ellipsoid_km", K::Real, G::Ellipsoid,
              [](const CRecord& r) {
                return Real(r.Ellipsoid.has_value(), r.Ellipsoid ? r.Ellipsoid->RangeKm : 0.0);
              },
              true, true),
    NumberRow(EField::BearingEllipsoidDeg, "bearing_ellipsoid_deg", K::Real, G::Ellipsoid,
              [](const CRecord& r) {
                return Real(r.Ellipsoid.has_value(), r.Ellipsoid ? r.Ellipsoid->BearingDeg : 0.0);
              },
              true, true),
    NumberRow(EField::BackBearingEllipsoidDeg, "back_bearing_ellipsoid_deg", K::Real,
              G::Ellipsoid,
              [](const CRecord& r) {
                return Real(r.Ellipsoid.has_value(),
                            r.Ellipsoid ? r.Ellipsoid->BackBearingDeg : 0.0);
              },
              true, true),
    NumberRow(EField::SunAzimuthDeg, "sun_azimuth_deg", K::Real, G::SkyNow,
              SkyNumber<&CSkyPlace::AzimuthDeg, &CSkyFields::Sun>, true),
    NumberRow(EField::SunElevationDeg, "sun_elevation_deg", K::Real, G::SkyNow,
              SkyNumber<&CSkyPlace::ElevationDeg, &CSkyFields::Sun>, true),
    NumberRow(EField::MoonAzimuthDeg, "moon_azimuth_deg", K::Real, G::SkyNow,
              SkyNumber<&CSkyPlace::AzimuthDeg, &CSkyFields::Moon>, true),
    NumberRow(EField::MoonElevationDeg, "moon_elevation_deg", K::Real, G::SkyNow,
              SkyNumber<&CSkyPlace::ElevationDeg, &CSkyFields::Moon>, true),
    NumberRow(EField::MoonDistanceKm, "moon_distance_km", K::Real, G::SkyNow,
              SkyNumber<&CSkyPlace::DistanceKm, &CSkyFields::Moon>, true),
    SkyTimeRow(EField::SunriseUtc, "sunrise_utc", G::SkyDay, SkyTime<&CSkyFields::Sunrise>),
    SkyTimeRow(EField::SunsetUtc, "sunset_utc", G::SkyDay, SkyTime<&CSkyFields::Sunset>),
    SkyTimeRow(EField::MoonriseUtc, "moonrise_utc", G::SkyDay, SkyTime<&CSkyFields::Moonrise>),
    SkyTimeRow(EField::MoonsetUtc, "moonset_utc", G::SkyDay, SkyTime<&CSkyFields::Moonset>),
    NumberRow(EField::HomeMoonAzimuthDeg, "home_moon_azimuth_deg", K::Real, G::SkyHome,
              SkyNumber<&CSkyPlace::AzimuthDeg, &CSkyFields::HomeMoon>, true, true),
    NumberRow(EField::HomeMoonElevationDeg, "home_moon_elevation_deg", K::Real, G::SkyHome,
              SkyNumber<&CSkyPlace::ElevationDeg, &CSkyFields::HomeMoon>, true, true),
    SkyTimeRow(EField::MutualMoonStartUtc, "mutual_moon_start_utc", G::SkyHome,
               SkyTime<&CSkyFields::MutualStart>, true),
    SkyTimeRow(EField::MutualMoonEndUtc, "mutual_moon_end_utc", G::SkyHome,
               SkyTime<&CSkyFields::MutualEnd>, true),
}};

// A row out of place would give one field another's name and value.
constexpr bool RowsInOrder()
{
  for (int i = 0; i < FieldCount; ++i)
    if (Rows[static_cast<std::size_t>(i)].Field != static_cast<EField>(i))
      return false;
  return true;
}
static_assert(RowsInOrder(), "one row per field, in the order of EField");

} // namespace

const CFieldRow& FieldRow(EField field) { return Rows[static_cast<std::size_t>(field)]; }

std::string FieldNameList()
{
  std::string names;
  for (const CFieldRow& row : Rows)
  {
    if (!names.empty())
      names += ", ";
    names += row.Name;
  }
  return names;
}

std::string_view FieldName(EField field) { return FieldRow(field).Name; }

bool IsHomeField(EField field) { return FieldRow(field).NeedsHome; }

bool IsExtraField(EField field) { return FieldRow(field).Extra; }

bool IsSiteField(EField field) { return FieldRow(field).NeedsSites; }

EFieldGroup FieldGroup(EField field) { return FieldRow(field).Group; }

std::vector<EField> DefaultFields(bool sites, bool home, bool ostn15)
{
  std::vector<EField> fields;
  for (const CFieldRow& row : Rows)
  {
    if ((row.NeedsSites && !sites) || (row.NeedsHome && !home) ||
        (row.Field == EField::Datum && !ostn15) || row.Extra)
      continue;
    fields.push_back(row.Field);
  }
  return fields;
}

bool ParseFieldList(std::string_view list, bool sites, bool home, std::vector<EField>& fields,
                    std::string& error)
{
  fields.clear();
  bool seen[FieldCount] = {};
  while (true)
  {
    const size_t comma = list.find(',');
    const std::string_view name = TrimAsciiBlanks(list.substr(0, comma));
    if (name.empty())
    {
      error = "--fields: empty field name; known fields: " + FieldNameList();
      return false;
    }
    int index = 0;
    while (index < FieldCount && Rows[static_cast<size_t>(index)].Name != name)
      ++index;
    if (index == FieldCount)
    {
      error = "--fields: unknown field '" + std::string(name) + "'; known fields: " + FieldNameList();
      return false;
    }
    const auto field = static_cast<EField>(index);
    if (seen[index])
    {
      error = "--fields: field '" + std::string(name) + "' given twice";
      return false;
    }
    if (IsHomeField(field) && !home)
    {
      error = "--fields: field '" + std::string(name) + "' needs --home";
      return false;
    }
    if (IsSiteField(field) && !sites)
    {
      error = "--fields: field '" + std::string(name) + "' needs --sites";
      return false;
    }
    seen[index] = true;
    fields.push_back(field);
    if (comma == std::string_view::npos)
      return true;
    list.remove_prefix(comma + 1);
  }
}
