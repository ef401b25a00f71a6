#include "convert/Conversion.h"
#include "convert/Fields.h"
#include "sky/AlmanacCases.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::vector<EField> SkyFields = {
    EField::SunAzimuthDeg, EField::SunElevationDeg, EField::MoonAzimuthDeg,
    EField::MoonElevationDeg, EField::MoonDistanceKm, EField::SunriseUtc,
    EField::SunsetUtc, EField::MoonriseUtc, EField::MoonsetUtc};

UtcSeconds Time(const char* text)
{
  UtcSeconds instant = 0;
  std::string reason;
  EXPECT_TRUE(ReadUtcTime(text, instant, reason)) << reason;
  return instant;
}

std::string Decimal(double latitude, double longitude)
{
  return std::to_string(latitude) + " " + std::to_string(longitude);
}

// The first event of the day, or none, as the field gives it.
void ExpectFirst(const CRecord& record, EField field, const std::vector<const char*>& events)
{
  const CFieldValue value = ReadField(field, record);
  if (events.empty())
  {
    EXPECT_FALSE(value.Present) << FieldName(field) << " " << value.Text;
    return;
  }
  ASSERT_TRUE(value.Present) << FieldName(field);
  EXPECT_NEAR(static_cast<double>(Time(std::string(value.Text).c_str())),
              static_cast<double>(Time(events.front())), 60)
      << FieldName(field) << " " << value.Text << " against " << events.front();
}

TEST(SkyFields, FollowTheAlmanacThroughTheConversion)
{
  for (const CAlmanacCase& c : AlmanacCases)
  {
    SCOPED_TRACE(c.Name);
    CConversionOptions options;
    options.SkyInstant = Time(c.Instant);
    CConversion conversion(options, SkyFields);
    CRecord record;
    ASSERT_TRUE(conversion.Convert(Decimal(c.Latitude, c.Longitude), record));
    EXPECT_NEAR(ReadField(EField::SunElevationDeg, record).Real, c.SunElevation, 0.02);
    EXPECT_NEAR(ReadField(EField::MoonElevationDeg, record).Real, c.MoonElevation, 0.1);
    EXPECT_NEAR(ReadField(EField::MoonDistanceKm, record).Real, c.MoonDistanceKm, 10.0);
    ExpectFirst(record, EField::SunriseUtc, c.Sunrises);
    ExpectFirst(record, EField::SunsetUtc, c.Sunsets);
    ExpectFirst(record, EField::MoonriseUtc, c.Moonrises);
    ExpectFirst(record, EField::MoonsetUtc, c.Moonsets);
  }
}

TEST(SkyFields, MutualWindowAndHomeMoonNeedHome)
{
  for (const CMutualCase& c : MutualCases)
  {
    SCOPED_TRACE(c.Name);
    CConversionOptions options;
    options.SkyInstant = Time(c.Instant);
    CConversion conversion(options, {EField::HomeMoonElevationDeg, EField::MoonElevationDeg,
                                     EField::MutualMoonStartUtc, EField::MutualMoonEndUtc});
    std::string error;
    ASSERT_TRUE(conversion.SetHome(Decimal(c.HomeLatitude, c.HomeLongitude), error)) << error;
    CRecord record;
    ASSERT_TRUE(conversion.Convert(Decimal(c.Latitude, c.Longitude), record));
    ExpectFirst(record, EField::MutualMoonStartUtc, c.Starts);
    ExpectFirst(record, EField::MutualMoonEndUtc, c.Ends);
    // Home seen from Home is the location seen from itself.
    CRecord atHome;
    ASSERT_TRUE(conversion.Convert(Decimal(c.HomeLatitude, c.HomeLongitude), atHome));
    EXPECT_NEAR(ReadField(EField::HomeMoonElevationDeg, record).Real,
                ReadField(EField::MoonElevationDeg, atHome).Real, 1e-3);
  }
}

// The default fields must cost what they always did: no ephemeris is made.
TEST(SkyFields, AreWorkedOutOnlyWhenAsked)
{
  CConversion plain(CConversionOptions(), DefaultFields(false, true));
  std::string error;
  ASSERT_TRUE(plain.SetHome("IO91WM", error));
  CRecord record;
  ASSERT_TRUE(plain.Convert("JO01", record));
  EXPECT_FALSE(record.Sky.HasPlaces);
  EXPECT_TRUE(record.Sky.Sunrise.empty());
  for (EField field : DefaultFields(true, true, true))
    EXPECT_NE(FieldGroup(field), EFieldGroup::SkyNow);
  CConversion sky(CConversionOptions(), {EField::SunElevationDeg});
  ASSERT_TRUE(sky.Convert("JO01", record));
  EXPECT_TRUE(record.Sky.HasPlaces);
}

TEST(SkyFields, InvalidInputHasNoSky)
{
  CConversion conversion(CConversionOptions(), SkyFields);
  CRecord record;
  ASSERT_TRUE(conversion.Convert("JO01", record));
  ASSERT_FALSE(conversion.Convert("nowhere", record));
  for (EField field : SkyFields)
    EXPECT_FALSE(ReadField(field, record).Present) << FieldName(field);
}
} // namespace
