// The fields' table against the conversion: each field's computation is the
// one its row names, and a record that had a location loses every value
// when the next input gives none.
#include "convert/Conversion.h"
#include "convert/Fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const Home = "54.5973 N 5.9301 W";
// Ireland (Irish Grid, ITM), the demo tile (a height), Great Britain (the grid).
const char* const Inputs[] = {"O 15 34", "49.4, -123.2", "51.5 N 1.25 W"};

std::unique_ptr<CConversion> Make(const std::vector<EField>& fields)
{
  CConversionOptions options;
  options.TerrainDirectory = VORLANE_DATA_DIR;
  auto conversion = std::make_unique<CConversion>(options, fields);
  std::string error;
  EXPECT_TRUE(conversion->SetHome(Home, error)) << error;
  return conversion;
}

std::vector<EField> AllButSites()
{
  std::vector<EField> fields;
  for (int i = 0; i < FieldCount; ++i)
    if (!IsSiteField(static_cast<EField>(i)))
      fields.push_back(static_cast<EField>(i));
  return fields;
}

// The value as the writers see it, kind and all.
std::string Shown(EField field, const CRecord& record)
{
  const CFieldValue value = ReadField(field, record);
  if (!value.Present)
    return "(none)";
  switch (FieldRow(field).Kind)
  {
  case EFieldKind::Text:
  case EFieldKind::UserText: return std::string(value.Text);
  case EFieldKind::Integer: return std::to_string(value.Integer);
  case EFieldKind::Real: return std::to_string(value.Real);
  case EFieldKind::Bool: return value.Flag ? "true" : "false";
  }
  return {};
}
} // namespace

TEST(Fields, EachFieldAloneGivesWhatItGivesAmongAll)
{
  const std::vector<EField> all = AllButSites();
  const auto everything = Make(all);
  for (const char* input : Inputs)
  {
    CRecord full;
    ASSERT_TRUE(everything->Convert(input, full)) << input;
    for (EField field : all)
    {
      SCOPED_TRACE(std::string(input) + " " + std::string(FieldName(field)));
      const auto alone = Make({field});
      CRecord record;
      alone->Convert(input, record);
      EXPECT_EQ(Shown(field, record), Shown(field, full));
    }
  }
}

TEST(Fields, NoLocationLeavesNoValueOfTheLastOne)
{
  const std::vector<EField> all = AllButSites();
  const auto conversion = Make(all);
  for (const char* input : Inputs)
  {
    SCOPED_TRACE(input);
    CRecord record;
    ASSERT_TRUE(conversion->Convert(input, record));
    ASSERT_FALSE(conversion->Convert("95 N 0 E", record));
    for (EField field : all)
    {
      SCOPED_TRACE(FieldName(field));
      const CFieldRow& row = FieldRow(field);
      const CFieldValue value = ReadField(field, record);
      if (field == EField::Input || field == EField::Error || field == EField::Valid)
        EXPECT_TRUE(value.Present);
      else if (row.Kind == EFieldKind::Text && row.Text != nullptr)
        EXPECT_EQ(value.Text, "Invalid");
      else
        EXPECT_FALSE(value.Present);
    }
  }
}

TEST(Fields, TableAndListsAgree)
{
  for (int i = 0; i < FieldCount; ++i)
  {
    const auto field = static_cast<EField>(i);
    SCOPED_TRACE(FieldName(field));
    std::vector<EField> parsed;
    std::string error;
    EXPECT_TRUE(ParseFieldList(FieldName(field), true, true, parsed, error)) << error;
    EXPECT_EQ(parsed, std::vector<EField>{field});
    // A range from Home is worked out only with a Home.
    EXPECT_EQ(IsHomeField(field), FieldGroup(field) == EFieldGroup::Range ||
                                      FieldGroup(field) == EFieldGroup::Ellipsoid ||
                                      FieldGroup(field) == EFieldGroup::SkyHome);
  }
}

// A row's own text is what its reader gives, always there: the plain writer
// takes such a text straight from the record.
TEST(Fields, ARowsOwnTextIsWhatItsReaderGives)
{
  const auto conversion = Make(AllButSites());
  for (const char* input : {Inputs[0], Inputs[1], Inputs[2], "95 N 0 E"})
  {
    SCOPED_TRACE(input);
    CRecord record;
    conversion->Convert(input, record);
    for (int i = 0; i < FieldCount; ++i)
    {
      const CFieldRow& row = FieldRow(static_cast<EField>(i));
      if (row.Text == nullptr)
        continue;
      SCOPED_TRACE(row.Name);
      const CFieldValue value = row.Read(record);
      EXPECT_EQ(row.Kind, EFieldKind::Text);
      EXPECT_TRUE(value.Present);
      EXPECT_EQ(value.Text.data(), (record.*row.Text).data());
      EXPECT_EQ(value.Text.size(), (record.*row.Text).size());
    }
  }
}
