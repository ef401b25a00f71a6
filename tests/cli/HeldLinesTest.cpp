#include "cli/HeldLines.h"
#include "locator/FixedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <string>
#include <vector>

namespace
{
// The fields of the default list with Home and the height source, as one
// text, so that two records compare whole. Numbers count only where their
// flag says they hold (a record keeps stale numbers from an earlier input).
std::string Whole(const CRecord& r)
{
  std::string text = r.Input + "|" + r.Error + "|" + std::to_string(r.Valid) + "|" + r.Decimal +
                     "|" + r.Dms + "|" + r.Maidenhead + "|" + r.Ngr + "|" + r.Height + "|" +
                     r.HeightSource + "|" + r.Range + "|" + r.TerrainError;
  if (r.Valid)
    text += "|" + FixedText(r.Latitude, 18, 12) + "|" + FixedText(r.Longitude, 18, 12);
  if (r.Path)
    for (double v : {r.Path->RangeKm, r.Path->BearingDeg, r.Path->BackBearingDeg})
      text += "|" + FixedText(v, 18, 12);
  if (r.Grid)
    text += "|" + std::to_string(r.Grid->Easting) + "|" + std::to_string(r.Grid->Northing);
  if (r.HasHeight)
    text += "|" + std::to_string(r.HeightM);
  if (r.Valid)
    text += "|" + std::string(DatumName(r.Datum()));
  return text;
}
} // namespace

// Each line's height is looked up after the next line is described, with a
// prefetch between: the records must still be Convert's, in input order,
// with records passed through (lines too long to read) in their places.
TEST(CliHeldLines, GiveWhatConvertGivesInInputOrder)
{
  std::vector<std::string> inputs = {
      "36.6 N 84.25 W", "49.5 N 123.5 W", "48.5 N 125.5 W", "40 N 0 E", "not a place",
      "IO91WM",          "TQ3008080070",   "95 N 0 E",       "36.72 N 84.09 W",
  };
  // Random points over the sample fine tiles and the demo GTOPO30 tile.
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 2000; ++i)
    inputs.push_back(i % 2 == 0 ? FixedText(36.46 + 0.26 * unit(random), 18, 6) + " N " +
                                      FixedText(84.09 + 0.31 * unit(random), 18, 6) + " W"
                                : FixedText(48 + 2 * unit(random), 18, 6) + " N " +
                                      FixedText(122 + 4 * unit(random), 18, 6) + " W");
  CConversionOptions options;
  options.TerrainDirectory = VORLANE_DATA_DIR;
  std::vector<EField> fields = DefaultFields(false, true);
  fields.push_back(EField::HeightSource);
  CConversion whole(options, fields);
  CConversion halves(options, fields);
  std::string error;
  ASSERT_TRUE(whole.SetHome("IO91WM", error));
  ASSERT_TRUE(halves.SetHome("IO91WM", error));

  std::vector<std::string> got;
  CHeldLines lines(halves, [&](const CRecord& done) { got.push_back(Whole(done)); });
  std::vector<std::string> want;
  CRecord expected;
  for (std::size_t i = 0; i < inputs.size(); ++i)
  {
    whole.Convert(inputs[i], expected);
    want.push_back(Whole(expected));
    lines.Convert(inputs[i]);
    if (i % 7 == 3)
    {
      CRecord passed;
      passed.Input = "passed " + std::to_string(i);
      passed.SetInvalid();
      want.push_back(Whole(passed));
      lines.Pass(passed);
    }
    if (i % 101 == 50)
      lines.Finish(); // as before a wait for input
  }
  lines.Finish();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(got[i], want[i]) << i;
  EXPECT_NE(want[0].find("N36W085.hgt.zip"), std::string::npos);
  EXPECT_NE(want[1].find("GTOPO30 W140N90"), std::string::npos);
}

// The fields asked for, as the writer reads them: records reused from line
// to line keep stale values in the others.
std::string Asked(const CRecord& r, const std::vector<EField>& fields)
{
  std::string text;
  for (EField field : fields)
  {
    const CFieldValue value = ReadField(field, r);
    text += "|";
    if (value.Present)
      text += std::string(value.Text) + std::to_string(value.Integer) + FixedText(value.Real, 18, 12) +
              std::to_string(value.Flag);
  }
  return text;
}

// Through OSTN15 the grid fields are left to the second half too, with and
// without heights and the reference's text: points on and off the grid's
// cover, references read through the grid, and lines that do not read.
TEST(CliHeldLines, GiveWhatConvertGivesThroughOstn15)
{
  const COstn15 grid(std::vector<std::string>{std::string(VORLANE_DATA_DIR) + "/" + Ostn15GridFileName});
  ASSERT_TRUE(grid.IsAvailable()) << grid.GetError();
  std::vector<std::string> inputs = {"TQ3008080070", "NN 166 712", "51.5 N 0.12 W", "not a place",
                                     "60.9 N 8.9 W",  "49.9 N 6.3 W", "40 N 0 E",     "IO91WM",
                                     "SV0000000000",  "95 N 0 E"};
  std::mt19937 random(20261218);
  std::uniform_real_distribution<double> latitude(49.9, 58.7);
  std::uniform_real_distribution<double> longitude(0.0, 8.2);
  for (int i = 0; i < 3000; ++i)
    inputs.push_back(FixedText(latitude(random), 18, 6) + " N " + FixedText(longitude(random), 18, 6) +
                     (i % 5 == 0 ? " E" : " W"));
  const std::vector<std::vector<EField>> fieldSets = {
      {EField::Easting, EField::Northing, EField::Datum},
      {EField::Input, EField::Ngr, EField::Easting, EField::Northing, EField::Datum, EField::Latitude},
      {EField::Ngr, EField::Datum, EField::HeightM, EField::Height, EField::Decimal},
  };
  CConversionOptions options;
  options.TerrainDirectory = VORLANE_DATA_DIR;
  options.Datum = EDatum::Ostn15;
  for (const std::vector<EField>& fields : fieldSets)
  {
    CConversion whole(options, fields, &grid);
    CConversion halves(options, fields, &grid);
    std::vector<std::string> got;
    std::vector<std::string> want;
    {
      CHeldLines lines(halves, [&](const CRecord& done) { got.push_back(Asked(done, fields)); });
      CRecord expected;
      for (const std::string& input : inputs)
      {
        whole.Convert(input, expected);
        want.push_back(Asked(expected, fields));
        lines.Convert(input);
      }
      lines.Finish();
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << i << " " << inputs[i];
    // Both datums are among the results: points on the grid's cover and off it.
    const auto count = [&](std::string_view name) {
      return std::count_if(want.begin(), want.end(),
                           [&](const std::string& text) { return text.find(name) != std::string::npos; });
    };
    EXPECT_GT(count("ostn15"), 2000);
    EXPECT_GT(count("helmert"), 0);
  }
}
