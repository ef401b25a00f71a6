// Texts as long as the window's input field holds (60 characters) and far
// longer (100,000): every reader still gives a plain verdict. Where the
// notation ignores what follows the location, the long text gives exactly the
// record of the short one; elsewhere it is rejected.
#include "locator/Locator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr std::size_t FieldLength = 60;
constexpr std::size_t HugeLength = 100000;

std::string PadTo(const std::string& text, std::size_t length, char fill)
{
  return text + std::string(length - text.size(), fill);
}

std::string Written(CLocator location)
{
  std::string all;
  for (int format = 0; format <= 3; ++format)
    all += location.GetTextAs(format, 0) + "|";
  return all;
}
} // namespace

TEST(LongText, TrailingTextIsIgnoredOnlyWhereTheNotationIgnoresIt)
{
  struct CCase
  {
    int Format;
    const char* Short;
    bool LongIsValid;
  };
  const CCase cases[] = {
    {LocatorFormatMaidenhead, "IO91WM", false},  // length must be 2..12
    {LocatorFormatGridReference, "SU45638712", false},
    {LocatorFormatDecimal, "51.5 N 1.25 W", true},
    {LocatorFormatDms, "51 30 0 N 0 7 30 W", true},
  };
  for (const CCase& c : cases)
  {
    const CLocator reference(c.Short, c.Format);
    ASSERT_TRUE(reference.IsValid()) << c.Short;
    for (std::size_t length : {FieldLength, HugeLength})
      for (char fill : {' ', 'x', '0'})
      {
        SCOPED_TRACE(std::string(c.Short) + " padded with '" + fill + "' to " +
                     std::to_string(length));
        const CLocator location(PadTo(c.Short, length, fill), c.Format);
        ASSERT_EQ(location.IsValid(), c.LongIsValid);
        if (c.LongIsValid)
        {
          EXPECT_EQ(location.GetLatitude(), reference.GetLatitude());
          EXPECT_EQ(location.GetLongitude(), reference.GetLongitude());
          EXPECT_EQ(Written(location), Written(reference));
        }
        else
        {
          EXPECT_EQ(location.GetLatitude(), 0.0);
          EXPECT_EQ(location.GetLongitude(), 0.0);
        }
      }
  }
}

TEST(LongText, HugeTextsOfOneCharacterAreRejected)
{
  for (int format = LocatorFormatMaidenhead; format <= LocatorFormatDms; ++format)
    for (char fill : {'1', '9', 'A', 'N', ' ', '.', '-', '\xE9'})
      for (std::size_t length : {FieldLength, HugeLength})
      {
        SCOPED_TRACE("format " + std::to_string(format) + ", '" + fill + "' x " +
                     std::to_string(length));
        CLocator location(std::string(length, fill), format);
        EXPECT_FALSE(location.IsValid());
        // The writers run on whatever the reader left; none may fail.
        for (int writer = 0; writer <= 3; ++writer)
          EXPECT_FALSE(location.GetTextAs(writer, 8).empty());
      }
}

TEST(LongText, LeadingBlanksBeforeADecimalLocation)
{
  const CLocator location(std::string(HugeLength, ' ') + "51.5 N 1.25 W", LocatorFormatDecimal);
  ASSERT_TRUE(location.IsValid());
  EXPECT_EQ(location.GetLatitude(), 51.5);
  EXPECT_EQ(location.GetLongitude(), -1.25);
}
