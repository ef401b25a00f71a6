// The details' texts: units, the metric/imperial choice, no Home, no location;
// and the Details window's logic, which writes them.
#include "app/DetailsText.h"

#include "app/DetailsLogic.h"
#include "convert/Conversion.h"
#include "locator/Locator.h"
#include "support/GermanNumbers.h"

#include <gtest/gtest.h>

#include <map>

TEST(Details, DublinFromBelfastInBothUnits)
{
  const CLocator dublin(53.3498, -6.2603);
  const CLocator belfast(54.5973, -5.9301);
  CDetailTexts texts;
  CDetails details;
  details.Describe(dublin, &belfast, false, texts);
  EXPECT_EQ(texts.Utm, "29N 682353 5914683");
  EXPECT_EQ(texts.Mgrs, "29UPV8235214683");
  EXPECT_EQ(texts.IrishGrid, "O 15900 34671"); // cs2cs: 315900.562 234671.359
  EXPECT_EQ(texts.ItmEasting, "715827 m");
  EXPECT_EQ(texts.ItmNorthing, "734698 m");
  // GeodSolve -i 54.5973 -5.9301 53.3498 -6.2603: 140532.221 m, azi1 -170.997
  EXPECT_EQ(texts.Range, "140.532 km");
  EXPECT_EQ(texts.Bearing, "189.00 deg");
  EXPECT_EQ(texts.BackBearing, "8.74 deg");
  EXPECT_TRUE(texts.UtmWhy.empty());
  EXPECT_TRUE(texts.IrishWhy.empty());

  details.Describe(dublin, &belfast, true, texts);
  EXPECT_EQ(texts.Range, "87.323 miles");
}

TEST(Details, NoHomeAndNoLocation)
{
  CDetailTexts texts;
  CDetails details;
  details.Describe(CLocator(51.5, -0.13), nullptr, false, texts);
  EXPECT_EQ(texts.Range, NoHomeText);
  EXPECT_EQ(texts.Bearing, NoHomeText);
  EXPECT_EQ(texts.IrishGrid, "Invalid");
  EXPECT_EQ(texts.ItmEasting, "Invalid");
  EXPECT_EQ(texts.IrishWhy, "outside Ireland and its waters");
  EXPECT_EQ(texts.Utm, "30N 699196 5709335");

  const CLocator home(51.5, -1.25);
  details.Describe(CLocator(), &home, false, texts);
  for (const std::string* text : {&texts.Utm, &texts.Mgrs, &texts.IrishGrid, &texts.ItmEasting,
                                  &texts.Range, &texts.Bearing, &texts.BackBearing})
    EXPECT_EQ(*text, "Invalid");
}

// QApplication takes LC_NUMERIC from the user's session: a German one must
// not turn the details' points into commas beside the main window's.
TEST(Details, NumbersIgnoreTheUsersLocale)
{
  CGermanNumbers german;
  if (!german.Available())
    GTEST_SKIP() << german.WhyNot();
  const CLocator dublin(53.3498, -6.2603);
  const CLocator belfast(54.5973, -5.9301);
  CDetailTexts texts;
  CDetails details;
  details.Describe(dublin, &belfast, false, texts);
  EXPECT_EQ(texts.Range, "140.532 km");
  EXPECT_EQ(texts.Bearing, "189.00 deg");
  EXPECT_EQ(texts.BackBearing, "8.74 deg");
  details.Describe(dublin, &belfast, true, texts);
  EXPECT_EQ(texts.Range, "87.323 miles");
  // Due north of Home: a bearing that rounds to 360.00 is written as 0.00.
  const CLocator north(54.6973, -5.93010001);
  details.Describe(north, &belfast, false, texts);
  EXPECT_EQ(texts.Bearing, "0.00 deg");
}

// The window's logic against a plain view: nothing is written while the
// window is hidden, everything when it shows, and each request after that.
namespace
{
class CPlainDetailsView : public CDetailsView
{
public:
  void SetDetail(EDetail detail, const std::string& text, const std::string& why) override
  {
    Texts[detail] = text;
    Whys[detail] = why;
    ++Writes;
  }
  bool IsOnScreen() const override { return OnScreen; }
  bool IsImperial() const override { return Imperial; }

  std::map<EDetail, std::string> Texts;
  std::map<EDetail, std::string> Whys;
  int Writes = 0;
  bool OnScreen = false;
  bool Imperial = false;
};

// A request's record as the listeners read it: only where it ended.
CRecord RecordAt(const CLocator& location)
{
  CRecord record;
  record.Valid = true;
  record.Latitude = location.GetLatitude();
  record.Longitude = location.GetLongitude();
  return record;
}
} // namespace

TEST(DetailsLogic, WritesOnlyWhileOnScreen)
{
  CPlainDetailsView view;
  CDetailsLogic logic(view);
  const CLocator belfast(54.5973, -5.9301);
  logic.RequestDone(RecordAt(CLocator(53.3498, -6.2603)), &belfast);
  EXPECT_EQ(view.Writes, 0);

  view.OnScreen = true;
  logic.Shown();
  EXPECT_EQ(view.Writes, DetailCount);
  EXPECT_EQ(view.Texts[EDetail::Utm], "29N 682353 5914683");
  EXPECT_EQ(view.Texts[EDetail::Range], "140.532 km");
  EXPECT_EQ(view.Whys[EDetail::IrishGrid], "");

  // London: the Irish Grid and ITM read "Invalid" with the reason beside.
  view.Imperial = true;
  logic.RequestDone(RecordAt(CLocator(51.5074, -0.1278)), nullptr);
  EXPECT_EQ(view.Texts[EDetail::IrishGrid], "Invalid");
  for (const EDetail detail : {EDetail::IrishGrid, EDetail::ItmEasting, EDetail::ItmNorthing})
    EXPECT_EQ(view.Whys[detail], "outside Ireland and its waters");
  EXPECT_EQ(view.Texts[EDetail::Range], NoHomeText);
  EXPECT_EQ(view.Whys[EDetail::Range], "");

  logic.RequestDone(RecordAt(CLocator(53.3498, -6.2603)), &belfast);
  EXPECT_EQ(view.Texts[EDetail::Range], "87.323 miles");
  EXPECT_EQ(view.Whys[EDetail::IrishGrid], "");
}
