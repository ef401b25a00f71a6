// Ordnance Survey National Grid references ("TQ388773") of the location
// record, its full easting and northing in metres, and the squares that hold
// British land.
#include "locator/GridSquares.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
constexpr int GridDefaultDigits = 8;
constexpr int GridShortDigits = 6;
constexpr int GridMaxDigits = 10;
constexpr int GridLetterCount = 2;
// Metres within a 100 km square need five digits.
constexpr int GridDigitsPerAxis = 5;

bool IsGridDigitCount(int digits)
{
  return digits >= 2 && digits <= GridMaxDigits && digits % 2 == 0;
}

// Metres within a 100 km square (0..99999) as five digits with leading zeros.
void WriteFiveDigits(int metres, char out[GridDigitsPerAxis + 1])
{
  for (int i = GridDigitsPerAxis - 1; i >= 0; --i)
  {
    out[i] = static_cast<char>('0' + metres % 10);
    metres /= 10;
  }
  out[GridDigitsPerAxis] = '\0';
}

// A grid reference's first letter picks a 500 km square, its second a 100 km
// square within it.
constexpr std::string_view MajorLetters = FirstGridLetters;
constexpr std::string_view MinorLetters = GridLetterAlphabet;
constexpr std::size_t MajorCount = MajorLetters.size();
constexpr std::size_t MinorCount = MinorLetters.size();

// A plain loop, not string_view::find: g++ 12 cannot evaluate that at compile
// time under the sanitizers.
constexpr std::size_t IndexOf(std::string_view letters, char c)
{
  for (std::size_t i = 0; i < letters.size(); ++i)
    if (letters[i] == c)
      return i;
  return letters.size();
}

constexpr std::array<bool, MajorCount * MinorCount> MakeLandTable()
{
  std::array<bool, MajorCount * MinorCount> table{};
  for (std::string_view square : BritishLandSquares)
    table[IndexOf(MajorLetters, square[0]) * MinorCount + IndexOf(MinorLetters, square[1])] = true;
  return table;
}
constexpr std::array<bool, MajorCount * MinorCount> LandTable = MakeLandTable();

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Contains(const char* set, char c)
{
  return c != '\0' && std::strchr(set, c) != nullptr;
}
} // namespace

int CLocator::ParseGridReference()
{
  UpperCaseInPlace(Text);
  const int digitCount = static_cast<int>(Text.size()) - GridLetterCount;
  if (!IsGridDigitCount(digitCount))
    return 0;
  if (!Contains(FirstGridLetters, Text[0]) || !Contains(GridLetterAlphabet, Text[1]))
    return 0;
  for (int i = 0; i < digitCount; ++i)
  {
    const char c = Text[static_cast<size_t>(GridLetterCount + i)];
    if (c < '0' || c > '9')
      return 0;
  }
  char letters[3] = {};
  int easting = 0;
  int northing = 0;
  GridReferenceInSquare(Text, letters, easting, northing);
  GridToLatLon(static_cast<double>(northing), static_cast<double>(easting), letters, Latitude,
               Longitude);
  return 1;
}

std::string CLocator::GetGridReferenceText() const
{
  return GetGridReferenceTextOfDigits(GridShortDigits);
}

std::string CLocator::GetGridReferenceTextOfDigits(int digits) const
{
  std::string text;
  int easting = 0;
  int northing = 0;
  GetGridReferenceAndMetres(*this, digits, text, easting, northing);
  return text;
}

void GridReferenceInSquare(const std::string& checked, char letters[3], int& easting, int& northing)
{
  const int perAxis = (static_cast<int>(checked.size()) - GridLetterCount) / 2;
  int scale = 1;
  for (int i = perAxis; i < GridDigitsPerAxis; ++i)
    scale *= 10;
  easting = 0;
  northing = 0;
  for (int i = 0; i < perAxis; ++i)
  {
    easting = easting * 10 + (checked[static_cast<size_t>(GridLetterCount + i)] - '0');
    northing = northing * 10 + (checked[static_cast<size_t>(GridLetterCount + perAxis + i)] - '0');
  }
  easting *= scale;
  northing *= scale;
  letters[0] = checked[0];
  letters[1] = checked[1];
  letters[2] = '\0';
}

namespace
{
// Longest reference: two letters and ten digits.
constexpr int GridReferenceMaxChars = GridLetterCount + GridMaxDigits;

// GridReferenceTextFromMetres into out (GridReferenceMaxChars at least);
// returns its length, or 0 where that gives "Invalid".
int GridReferenceTextTo(const CLocator& location, int easting, int northing, int digits,
                        char* out)
{
  if (digits == 0)
    digits = GridDefaultDigits;
  int eastingInSquare = 0;
  int northingInSquare = 0;
  char letters[3] = {};
  location.GridLettersFromMetres(easting, northing, letters, eastingInSquare, northingInSquare);
  if (!IsGridDigitCount(digits) || letters[0] == '\0')
    return 0;
  // Metres within the square as "%05d", cut (not rounded) to the resolution.
  char eastingText[GridDigitsPerAxis + 1];
  char northingText[GridDigitsPerAxis + 1];
  WriteFiveDigits(eastingInSquare, eastingText);
  WriteFiveDigits(northingInSquare, northingText);
  const int perAxis = digits / 2;
  out[0] = letters[0];
  out[1] = letters[1];
  std::copy_n(eastingText, perAxis, out + GridLetterCount);
  std::copy_n(northingText, perAxis, out + GridLetterCount + perAxis);
  return GridLetterCount + digits;
}
} // namespace

std::string GridReferenceTextFromMetres(const CLocator& location, int easting, int northing,
                                        int digits)
{
  char text[GridReferenceMaxChars];
  const int length = GridReferenceTextTo(location, easting, northing, digits, text);
  return length == 0 ? InvalidText : std::string(text, static_cast<size_t>(length));
}

int GetGridReferenceAndMetres(const CLocator& location, int digits, std::string& text,
                              int& easting, int& northing)
{
  if (!location.GetGridMetres(easting, northing))
  {
    text = InvalidText;
    return 0;
  }
  // Into the caller's string, whose storage a run of many points reuses.
  char written[GridReferenceMaxChars];
  const int length = GridReferenceTextTo(location, easting, northing, digits, written);
  if (length == 0)
    text = InvalidText;
  else
    text.assign(written, static_cast<size_t>(length));
  return 1;
}

int CLocator::GetEasting() const
{
  int easting = 0;
  int northing = 0;
  return GetGridMetres(easting, northing) ? easting : 0;
}

int CLocator::GetNorthing() const
{
  int easting = 0;
  int northing = 0;
  return GetGridMetres(easting, northing) ? northing : 0;
}

bool GridSquareHoldsLand(char first, char second)
{
  const std::size_t major = IndexOf(MajorLetters, Upper(first));
  const std::size_t minor = IndexOf(MinorLetters, Upper(second));
  if (major == MajorCount || minor == MinorCount)
    return false;
  return LandTable[major * MinorCount + minor];
}
