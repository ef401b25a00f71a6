// Input of the length the window's field holds (60 characters) and far longer
// (100,000, as a paste or a program could put there): the window's readings
// and the whole request give the short text's answer where the notation
// ignores what follows, "Invalid" elsewhere, and touch nothing else.
#include "app/VorlaneLogic.h"
#include "convert/InputForms.h"
#include "support/PlainWindow.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t FieldLength = 60;
constexpr std::size_t HugeLength = 100000;

const std::vector<EEdit> ResultEdits = {EEdit::Height,  EEdit::LatLonField, EEdit::Maid8,
                                        EEdit::Easting, EEdit::Northing,    EEdit::OS6};

std::string PadTo(const std::string& text, std::size_t length, char fill)
{
  return text + std::string(length - text.size(), fill);
}

std::vector<std::string> Results(const CPlainWindow& window)
{
  std::vector<std::string> texts;
  for (EEdit edit : ResultEdits)
    texts.push_back(window.GetEditText(edit));
  return texts;
}

// The six result fields after typing text in a fresh window with Home set at
// another place, plus whether anything besides them changed.
struct CRun
{
  std::vector<std::string> Fields;
  std::string Range;
  std::size_t Messages;
};

CRun TypeIn(const std::string& terrainDir, int format, const std::string& text)
{
  CProcessObjects objects(terrainDir + "/no-sites.dat", terrainDir);
  CPlainWindow window;
  CVorlaneLogic logic(window, objects);
  window.Attach(&logic);
  window.FormatIndex = LocatorFormatDecimal;
  window.TypeBaseLocator("52 N 0 E");
  logic.RunGuarded(&CVorlaneLogic::SetHomeClick);
  window.FormatIndex = format;
  window.TypeBaseLocator(text);
  return {Results(window), window.GetCaption(ECaption::Range), window.Messages.size()};
}
} // namespace

TEST(LongInput, WindowReadingsIgnoreWhatFollowsTheLocation)
{
  for (std::size_t length : {FieldLength, HugeLength})
    for (char fill : {' ', 'x', '9'})
    {
      SCOPED_TRACE("padded with '" + std::string(1, fill) + "' to " + std::to_string(length));
      double latitude = 0.0;
      double longitude = 0.0;
      // A digit straight after the last letter is not a number of its own.
      ReadDecimalForm(PadTo("51.5 N 1.25 W", length, fill), latitude, longitude);
      EXPECT_EQ(latitude, 51.5);
      EXPECT_EQ(longitude, -1.25);
      ReadDmsForm(PadTo("51 30 0 N 0 7 30 W", length, fill), latitude, longitude);
      EXPECT_EQ(latitude, 51.5);
      EXPECT_EQ(longitude, -0.125);
    }
}

TEST(LongInput, WindowReadingsOfHugeNumbersGiveNoPosition)
{
  const std::string digits(HugeLength, '9');
  double latitude = 0.0;
  double longitude = 0.0;
  // Beyond the double range: the stream fails, nothing is supplied.
  ReadDecimalForm(digits + " N 1 E", latitude, longitude);
  EXPECT_TRUE(std::isnan(latitude));
  EXPECT_TRUE(std::isnan(longitude));
  // Beyond the int range for degrees.
  ReadDmsForm(digits + " 0 0 N 0 0 0 E", latitude, longitude);
  EXPECT_TRUE(std::isnan(latitude));
  EXPECT_TRUE(std::isnan(longitude));
  // A long but ordinary fraction reads as the number it is.
  ReadDecimalForm("0." + std::string(HugeLength, '0') + "1 N 1 E", latitude, longitude);
  EXPECT_EQ(latitude, 0.0);
  EXPECT_EQ(longitude, 1.0);
}

TEST(LongInput, RequestGivesTheShortAnswerOrInvalidAndNothingElse)
{
  struct CCase
  {
    int Format;
    const char* Short;
    bool LongIsRead; // trailing text ignored by this notation
  };
  const CCase cases[] = {
    {LocatorFormatMaidenhead, "IO91WM", false},
    {LocatorFormatGridReference, "SU45638712", false},
    {LocatorFormatDecimal, "51.5 N 1.25 W", true},
    {LocatorFormatDms, "51 30 0 N 0 7 30 W", true},
  };
  const CScratchFolder terrain("vorlane-long"); // no tiles, no site list
  const std::vector<std::string> invalid(ResultEdits.size(), "Invalid");
  for (const CCase& c : cases)
  {
    const CRun reference = TypeIn(terrain.Dir(), c.Format, c.Short);
    ASSERT_NE(reference.Fields, invalid) << c.Short;
    ASSERT_EQ(reference.Fields[0], "No Data"); // no tiles in the folder
    for (std::size_t length : {FieldLength, HugeLength})
    {
      SCOPED_TRACE(std::string(c.Short) + " padded to " + std::to_string(length));
      const CRun run = TypeIn(terrain.Dir(), c.Format, PadTo(c.Short, length, ' '));
      EXPECT_EQ(run.Fields, c.LongIsRead ? reference.Fields : invalid);
      // An invalid location leaves the range label as it was: no valid
      // location has followed Home yet, so it still reads its start text.
      EXPECT_EQ(run.Range, c.LongIsRead ? reference.Range : "Range");
      EXPECT_EQ(run.Messages, 0u);

      const CRun junk = TypeIn(terrain.Dir(), c.Format, std::string(length, '7'));
      EXPECT_EQ(junk.Fields, invalid);
      EXPECT_EQ(junk.Messages, 0u);
    }
  }
}
