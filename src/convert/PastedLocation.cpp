#include "convert/PastedLocation.h"

#include "convert/InputForms.h"
#include "grids/IrishGrid.h"
#include "grids/WorldGrids.h"
#include "locator/DmsAngle.h"
#include "locator/LocatorConstants.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
// The forms accepted, ending every message about a text of no known shape.
constexpr std::string_view FormsAccepted =
    "expected a Maidenhead locator (IO91wm), a National Grid reference (TQ 388 773), "
    "decimal degrees (51.5 N 1.25 W, N51.5 W1.25, 51.5° N, 1.25° W), "
    "degrees and minutes (N 51 30.000 W 1 15.000), "
    "degrees, minutes and seconds (51 30 0 N 1 15 0 W, 51°30'0\"N 1°15'0\"W), "
    "two signed decimal numbers, latitude first (51.5, -1.25), "
    "UTM (30N 699316 5710164), MGRS (30UXC9931610164) or an Irish Grid reference (O 15 34)";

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
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimAsciiBlanks(std::string_view text)
{
  while (!text.empty() && IsAsciiBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsAsciiBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// What the bytes at one place of a coordinate text mean.
enum class ESymbol
{
  Other,
  Blank,
  Minus,
  Plus,
  Separator,
  DegreeMark,
  MinuteMark,
  SecondMark,
};

struct CSymbolBytes
{
  std::string_view Bytes;
  ESymbol Symbol;
};

// The UTF-8 signs people paste: no-break and thin spaces, the minus sign,
// the degree sign and its look-alikes, primes and curly quotes.
constexpr CSymbolBytes WideSymbols[] = {
    {"\u00A0", ESymbol::Blank},      {"\u2009", ESymbol::Blank},
    {"\u202F", ESymbol::Blank},      {"\u2212", ESymbol::Minus},
    {"\u00B0", ESymbol::DegreeMark}, {"\u00BA", ESymbol::DegreeMark},
    {"\u02DA", ESymbol::DegreeMark}, {"\u2032", ESymbol::MinuteMark},
    {"\u2019", ESymbol::MinuteMark}, {"\u2018", ESymbol::MinuteMark},
    {"\u00B4", ESymbol::MinuteMark}, {"\u02B9", ESymbol::MinuteMark},
    {"\u2033", ESymbol::SecondMark}, {"\u201D", ESymbol::SecondMark},
    {"\u201C", ESymbol::SecondMark}, {"\u02BA", ESymbol::SecondMark},
};

// The symbol at pos and its length in bytes (1 for Other).
ESymbol SymbolAt(std::string_view text, std::size_t pos, std::size_t& length)
{
  length = 1;
  switch (text[pos])
  {
  case ' ':
  case '\t': return ESymbol::Blank;
  case '-': return ESymbol::Minus;
  case '+': return ESymbol::Plus;
  case ',':
  case ';': return ESymbol::Separator;
  case '\'': return ESymbol::MinuteMark;
  case '"': return ESymbol::SecondMark;
  default: break;
  }
  if (static_cast<unsigned char>(text[pos]) < 0x80)
    return ESymbol::Other;
  const std::string_view rest = text.substr(pos);
  for (const CSymbolBytes& wide : WideSymbols)
    if (rest.starts_with(wide.Bytes))
    {
      length = wide.Bytes.size();
      return wide.Symbol;
    }
  return ESymbol::Other;
}

constexpr int MaxNumbers = 6;    // two angles of degrees, minutes, seconds
constexpr int MaxLetters = 4;    // enough to tell which kind is doubled
constexpr int PartsPerAngle = 3; // degrees, minutes, seconds
constexpr int NoMark = 0;        // marks are numbered 1 (°), 2 ('), 3 (")
// Integer parts beyond this are out of every range; reading stops growing them.
constexpr std::int32_t WholeCap = 1000000;
constexpr std::int32_t MinutesPerDegree = 60;
constexpr std::int32_t SecondsPerMinute = 60;

// Classes of the bytes a plain text is made of; the rest take the slow road.
enum ECharClass : std::uint8_t
{
  ClassOther,
  ClassDigit,
  ClassDot,
  ClassSpace,
  ClassHemisphere, // N S E W, any case
  ClassLetter,     // any other ASCII letter
};

constexpr std::array<std::uint8_t, 256> MakeCharClasses()
{
  std::array<std::uint8_t, 256> classes{};
  for (int c = '0'; c <= '9'; ++c)
    classes[static_cast<std::size_t>(c)] = ClassDigit;
  for (int c = 'A'; c <= 'Z'; ++c)
  {
    classes[static_cast<std::size_t>(c)] = ClassLetter;
    classes[static_cast<std::size_t>(c - 'A' + 'a')] = ClassLetter;
  }
  for (char c : std::string_view("NSEWnsew"))
    classes[static_cast<unsigned char>(c)] = ClassHemisphere;
  classes['.'] = ClassDot;
  classes[' '] = ClassSpace;
  return classes;
}
constexpr std::array<std::uint8_t, 256> CharClasses = MakeCharClasses();

ECharClass ClassOf(char c) { return static_cast<ECharClass>(CharClasses[static_cast<unsigned char>(c)]); }

// Left uninitialised until the tokeniser fills it.
struct CNumber
{
  const char* Begin; // digits and ".", no sign
  std::uint32_t Length;
  std::int32_t Whole; // the part before ".", capped at WholeCap
  std::int8_t Sign;   // -1, 0 (none written) or +1
  std::uint8_t Mark;
  bool Fraction;
  std::uint8_t LettersBefore;

  std::string_view Text() const { return {Begin, Length}; }
  double Value() const
  {
    double value = 0.0;
    std::from_chars(Begin, Begin + Length, value);
    return value;
  }
};

struct CTokens
{
  CNumber Numbers[MaxNumbers];
  int NumberCount = 0;
  char Letters[MaxLetters] = {};
  int LetterCount = 0;
  bool LetterFirst = false;
  int Separators = 0;
  int SeparatorNumbersBefore = 0;
  int SeparatorLettersBefore = 0;
  // Already in the form the plain readers take: ASCII blanks, no signs,
  // marks or separators, a blank before each letter, letters after.
  bool Plain = true;
};

// Splits a coordinate text into numbers (with their sign and mark),
// hemisphere letters and at most one separator. False for anything else.
bool Tokenise(std::string_view text, CTokens& tokens)
{
  enum class EPrevious
  {
    Start,
    Gap,
    Number,
    NumberGap, // blanks after a number, where its mark may still come
    Mark,
    Letter,
    Sign,
  };
  EPrevious previous = EPrevious::Start;
  std::int8_t sign = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end)
  {
    switch (ClassOf(*p))
    {
    case ClassSpace:
      if (previous == EPrevious::Sign)
        return false;
      if (previous == EPrevious::Number)
        previous = EPrevious::NumberGap;
      ++p;
      continue;
    case ClassDigit:
    case ClassDot:
    {
      // "51.5.3" would be two numbers with nothing between.
      if (previous == EPrevious::Number || tokens.NumberCount == MaxNumbers)
        return false;
      const char* const begin = p;
      std::int32_t whole = 0;
      for (; p < end && IsDigit(*p); ++p)
        whole = whole < WholeCap ? whole * 10 + (*p - '0') : WholeCap;
      const bool wholeDigits = p != begin;
      bool fraction = false;
      if (p < end && *p == '.')
      {
        fraction = true;
        const char* const fractionBegin = ++p;
        while (p < end && IsDigit(*p))
          ++p;
        if (!wholeDigits && p == fractionBegin)
          return false;
      }
      CNumber& number = tokens.Numbers[tokens.NumberCount++];
      number.Begin = begin;
      number.Length = static_cast<std::uint32_t>(p - begin);
      number.Whole = whole;
      number.Sign = sign;
      number.Mark = NoMark;
      number.Fraction = fraction;
      number.LettersBefore = static_cast<std::uint8_t>(tokens.LetterCount);
      sign = 0;
      previous = EPrevious::Number;
      continue;
    }
    case ClassHemisphere:
      // A word ("North", "EXTRA") is not a hemisphere letter.
      if (previous == EPrevious::Sign || tokens.LetterCount == MaxLetters ||
          (p + 1 < end && ClassOf(p[1]) >= ClassHemisphere))
        return false;
      if (tokens.NumberCount == 0 && tokens.LetterCount == 0)
        tokens.LetterFirst = true;
      if (previous != EPrevious::NumberGap)
        tokens.Plain = false;
      tokens.Letters[tokens.LetterCount++] = Upper(*p);
      previous = EPrevious::Letter;
      ++p;
      continue;
    case ClassLetter: return false;
    case ClassOther: break;
    }

    const std::size_t pos = static_cast<std::size_t>(p - text.data());
    std::size_t length = 1;
    const ESymbol symbol = SymbolAt(text, pos, length);
    if (symbol != ESymbol::Blank || length > 1)
      tokens.Plain = false;
    switch (symbol)
    {
    case ESymbol::Blank:
      if (previous == EPrevious::Sign)
        return false;
      if (previous == EPrevious::Number)
        previous = EPrevious::NumberGap;
      break;
    case ESymbol::Minus:
    case ESymbol::Plus:
      // "1.5-2" has no blank between the numbers.
      if (previous == EPrevious::Number || previous == EPrevious::Sign)
        return false;
      sign = symbol == ESymbol::Minus ? -1 : 1;
      previous = EPrevious::Sign;
      break;
    case ESymbol::Separator:
      if (previous == EPrevious::Sign || tokens.Separators > 0)
        return false;
      ++tokens.Separators;
      tokens.SeparatorNumbersBefore = tokens.NumberCount;
      tokens.SeparatorLettersBefore = tokens.LetterCount;
      previous = EPrevious::Gap;
      break;
    case ESymbol::DegreeMark:
    case ESymbol::MinuteMark:
    case ESymbol::SecondMark:
    {
      // A mark belongs to the number just before it, blanks between allowed.
      if (previous != EPrevious::Number && previous != EPrevious::NumberGap)
        return false;
      std::uint8_t mark = symbol == ESymbol::DegreeMark ? 1 : symbol == ESymbol::MinuteMark ? 2 : 3;
      // Two primes or apostrophes make a seconds mark.
      if (symbol == ESymbol::MinuteMark && pos + length < text.size())
      {
        std::size_t nextLength = 1;
        if (SymbolAt(text, pos + length, nextLength) == ESymbol::MinuteMark)
        {
          mark = 3;
          length += nextLength;
        }
      }
      tokens.Numbers[tokens.NumberCount - 1].Mark = mark;
      previous = EPrevious::Mark;
      break;
    }
    case ESymbol::Other: return false;
    }
    p += length;
  }
  return previous != EPrevious::Sign;
}

bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S'; }
bool IsNegativeLetter(char c) { return c == 'S' || c == 'W'; }

struct CAngle
{
  const CNumber* Parts = nullptr;
  int Count = 0;
  char Letter = 0;
};

// Appends "d [m [s]] L" to a plain-form text.
void AppendAngle(std::string& text, const CAngle& angle)
{
  for (int k = 0; k < angle.Count; ++k)
  {
    text += angle.Parts[k].Text();
    text += ' ';
  }
  text += angle.Letter;
  text += ' ';
}

// Degrees, minutes and seconds summed as every degrees-minutes-seconds reading
// sums them; the letter turns the angle.
double AngleValue(const CAngle& angle)
{
  const double degrees = angle.Parts[0].Value();
  const double minutes = angle.Count > 1 ? angle.Parts[1].Value() : 0.0;
  const double seconds = angle.Count > 2 ? angle.Parts[2].Value() : 0.0;
  const double value = DmsToDegrees(degrees, false, minutes, seconds);
  return IsNegativeLetter(angle.Letter) ? -value : value;
}

// Why a sign written on an angle's degrees cannot stand beside its letter.
std::string_view SignAndLetter(const CAngle& angle)
{
  const std::int8_t sign = angle.Parts[0].Sign;
  switch (angle.Letter)
  {
  case 'N': return sign < 0 ? "the minus sign contradicts the letter N" : "";
  case 'E': return sign < 0 ? "the minus sign contradicts the letter E" : "";
  case 'S':
    return sign < 0   ? "both a minus sign and the letter S: give one of them"
           : sign > 0 ? "the plus sign contradicts the letter S"
                      : "";
  case 'W':
    return sign < 0   ? "both a minus sign and the letter W: give one of them"
           : sign > 0 ? "the plus sign contradicts the letter W"
                      : "";
  default: return "";
  }
}

// The window's own forms, as vorlane-cli also writes them ("51 30 26.0 N
// 1 15 0.0 W", "51.5 N 1.25 W"), checked in one tight pass so that reading
// them costs little beyond the plain reader itself. A text this does not
// take, faulty or not, goes the general road, which reads a plain text in the
// same way (the reader's test checks that both agree).
enum class EPlainShape
{
  None,
  Decimal,
  Dms,
};

bool IsHemisphere(char c) { return ClassOf(c) == ClassHemisphere; }

// text has no blanks around it.
EPlainShape PlainShape(std::string_view text)
{
  // The last character is a letter, so every run of digits or blanks below
  // stops at or before it and needs no end test.
  if (text.empty() || !IsHemisphere(text.back()))
    return EPlainShape::None;
  const char* p = text.data();
  const char* const last = p + text.size() - 1;
  int counts[2] = {0, 0};
  for (int angle = 0; angle < 2; ++angle)
  {
    int& count = counts[angle];
    bool fraction = false;
    while (IsDigit(*p))
    {
      // Only the last number of an angle may have a fraction.
      if (count == PartsPerAngle || fraction)
        return EPlainShape::None;
      const char* const begin = p;
      while (IsDigit(*p))
        ++p;
      // Minutes and seconds below 60: one digit, or two below "60". Degrees
      // of any size go on; the reader's range test sends them on the general road.
      if (count > 0 && (p - begin > 2 || (p - begin == 2 && *begin >= '6')))
        return EPlainShape::None;
      if (*p == '.')
        for (fraction = true, ++p; IsDigit(*p);)
          ++p;
      if (*p != ' ')
        return EPlainShape::None;
      while (*p == ' ')
        ++p;
      ++count;
    }
    const char letter = Upper(*p);
    const bool fits = angle == 0 ? (letter == 'N' || letter == 'S') : (letter == 'E' || letter == 'W');
    if (count == 0 || !fits || (p == last) != (angle == 1))
      return EPlainShape::None;
    if (angle == 0)
    {
      if (*++p != ' ')
        return EPlainShape::None;
      while (*p == ' ')
        ++p;
    }
  }
  if (counts[0] != counts[1])
    return EPlainShape::None;
  return counts[0] == 1               ? EPlainShape::Decimal
         : counts[0] == PartsPerAngle ? EPlainShape::Dms
                                      : EPlainShape::None;
}

constexpr std::string_view LatitudeOutOfRange = "latitude out of range -90..90";
constexpr std::string_view LongitudeOutOfRange = "longitude out of range -180..180";

// Why a position read from numbers is not valid.
std::string_view RangeReason(double latitude)
{
  if (!(latitude >= -MaxLatitudeDeg && latitude <= MaxLatitudeDeg))
    return LatitudeOutOfRange;
  return LongitudeOutOfRange;
}

EPastedForm Refuse(std::string& error, std::string_view reason)
{
  error.assign(reason);
  return EPastedForm::None;
}

EPastedForm RefuseShape(std::string& error, std::string_view reason)
{
  error.assign(reason);
  error += "; ";
  error += FormsAccepted;
  return EPastedForm::None;
}
} // namespace

std::string_view PastedFormName(EPastedForm form)
{
  switch (form)
  {
  case EPastedForm::None: return "none";
  case EPastedForm::Maidenhead: return "Maidenhead locator";
  case EPastedForm::GridReference: return "National Grid reference";
  case EPastedForm::Decimal: return "decimal degrees";
  case EPastedForm::SignedDecimal: return "signed decimal degrees";
  case EPastedForm::DegreesMinutes: return "degrees and decimal minutes";
  case EPastedForm::Dms: return "degrees, minutes and seconds";
  case EPastedForm::Utm: return "UTM";
  case EPastedForm::Mgrs: return "MGRS";
  case EPastedForm::IrishGrid: return "Irish Grid reference";
  }
  return "none";
}

bool GridSquareHoldsLand(char first, char second)
{
  const std::size_t major = IndexOf(MajorLetters, Upper(first));
  const std::size_t minor = IndexOf(MinorLetters, Upper(second));
  if (major == MajorCount || minor == MinorCount)
    return false;
  return LandTable[major * MinorCount + minor];
}

EPastedForm CPastedLocationReader::Read(std::string_view text, CLocator& location,
                                        std::string& error)
{
  text = TrimAsciiBlanks(text);
  std::string gridError;
  const EPastedForm grid = ReadGridShapes(text, location, gridError);
  if (grid != EPastedForm::None)
    return grid;
  if (!gridError.empty())
  {
    error = std::move(gridError);
    return EPastedForm::None;
  }
  return ReadDesignForms(text, location, error);
}

EPastedForm CPastedLocationReader::ReadGridShapes(std::string_view text, CLocator& location,
                                                  std::string& error)
{
  // Cheap tests of the opening first, so that the common forms pay little.
  if (text.size() < 2)
    return EPastedForm::None;
  EPastedForm form = EPastedForm::None;
  if (IsDigit(text[0]))
  {
    std::size_t i = 1;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    const std::size_t zoneDigits = i;
    while (i < text.size() && IsAsciiBlank(text[i]))
      ++i;
    if (zoneDigits > 2 || i == text.size() || !IsAsciiLetter(text[i]))
      return EPastedForm::None;
    if (LooksLikeMgrs(text))
      form = EPastedForm::Mgrs;
    else if (LooksLikeUtm(text))
      form = EPastedForm::Utm;
  }
  else if (IsAsciiLetter(text[0]))
  {
    if (IsDigit(text[1]) || IsAsciiBlank(text[1]))
    {
      if (LooksLikeIrishGrid(text))
        form = EPastedForm::IrishGrid;
    }
    else if (text.size() >= 3 && IsAsciiLetter(text[1]) && IsAsciiLetter(text[2]))
    {
      if (LooksLikeMgrs(text))
        form = EPastedForm::Mgrs;
      else if (LooksLikeUtm(text))
        form = EPastedForm::Utm;
    }
  }
  if (form == EPastedForm::None)
    return form;
  double latitude = 0.0;
  double longitude = 0.0;
  std::string reason;
  const bool read = form == EPastedForm::Mgrs ? ReadMgrs(text, latitude, longitude, reason)
                    : form == EPastedForm::Utm ? ReadUtm(text, latitude, longitude, reason)
                                               : ReadIrishGrid(text, latitude, longitude, reason);
  if (read)
    location.SetPosition(latitude, longitude);
  if (read && location.IsValid())
    return form;
  error = form == EPastedForm::Utm    ? "as a UTM reference: "
          : form == EPastedForm::Mgrs ? "as an MGRS reference: "
                                      : "as an Irish Grid reference: ";
  error += reason.empty() ? "position out of range" : reason;
  return EPastedForm::None;
}

EPastedForm CPastedLocationReader::ReadDesignForms(std::string_view text, CLocator& location,
                                                   std::string& error)
{
  text = TrimAsciiBlanks(text);
  // Locators and grid references open with two letters; a coordinate text
  // opens with a number, a sign or a single hemisphere letter.
  if (text.size() >= 2 && IsAsciiLetter(text[0]) && IsAsciiLetter(text[1]))
    return ReadLettersAndDigits(text, location, error);
  return ReadCoordinates(text, location, error);
}

EPastedForm CPastedLocationReader::ReadLettersAndDigits(std::string_view text, CLocator& location,
                                                        std::string& error)
{
  // Blanks may stand only where a walking guide puts them: after the two
  // letters and between easting and northing, which then have equal lengths.
  // A locator has no blanks, fields A to R, then digit and letter pairs by
  // turns ("IO91wm12"); the locator reader decides the rest, and a grid
  // reference ("SU1234567890") costs no locator record.
  constexpr std::size_t MaxLocatorLength = 12;
  const char first = Upper(text[0]);
  const char second = Upper(text[1]);
  bool locatorShape = text.size() % 2 == 0 && text.size() <= MaxLocatorLength && first >= 'A' &&
                      first <= 'R' && second >= 'A' && second <= 'R';
  std::size_t groupDigits[2] = {0, 0};
  int group = 0;
  bool blanks = false;
  bool gridShape = true; // two letters and digits only
  for (std::size_t i = 2; i < text.size(); ++i)
  {
    const char c = text[i];
    const bool digitPair = (i / 2) % 2 == 1;
    if (IsDigit(c))
    {
      ++groupDigits[group];
      locatorShape = locatorShape && digitPair;
    }
    else if (!IsAsciiBlank(c))
    {
      gridShape = false;
      locatorShape = locatorShape && !digitPair && IsAsciiLetter(c);
    }
    else
    {
      blanks = true;
      locatorShape = false;
      const std::size_t start = i;
      while (IsAsciiBlank(text[i + 1])) // the text ends in no blank
        ++i;
      const bool afterLetters = start == 2;
      const bool betweenGroups = group == 0 && groupDigits[0] > 0 && IsDigit(text[i + 1]);
      if (betweenGroups)
        group = 1;
      else if (!afterLetters)
        gridShape = false;
    }
  }
  if (group == 1 && groupDigits[0] != groupDigits[1])
    gridShape = false;
  if (blanks && !gridShape)
    return RefuseShape(error, "neither a Maidenhead locator nor a National Grid reference");
  if (blanks)
  {
    Scratch.clear();
    for (char c : text)
      if (!IsAsciiBlank(c))
        Scratch += c;
  }
  else
    Scratch.assign(text);

  // The locator reading goes straight into location; most texts have no other.
  bool locator = false;
  if (locatorShape)
  {
    location = CLocator(Scratch, LocatorFormatMaidenhead);
    locator = location.IsValid();
  }
  if (gridShape)
  {
    const CLocator asGrid(Scratch, LocatorFormatGridReference);
    if (asGrid.IsValid() && GridSquareHoldsLand(text[0], text[1]))
    {
      if (locator)
      {
        error = "ambiguous: as a Maidenhead locator " + location.GetText(LocatorFormatDecimal) +
                ", as a National Grid reference " + CLocator(asGrid).GetText(LocatorFormatDecimal) +
                "; choose with --from maidenhead or --from ngr";
        return EPastedForm::None;
      }
      location = asGrid;
      return EPastedForm::GridReference;
    }
    if (asGrid.IsValid() && !locator)
    {
      error = "as a National Grid reference it lies in square ";
      error += Upper(text[0]);
      error += Upper(text[1]);
      error += ", which holds no land of Great Britain; read it with --from ngr";
      return EPastedForm::None;
    }
  }
  if (locator)
    return EPastedForm::Maidenhead;
  return RefuseShape(error, "neither a Maidenhead locator nor a National Grid reference");
}

EPastedForm CPastedLocationReader::ReadCoordinates(std::string_view text, CLocator& location,
                                                   std::string& error)
{
  double latitude = 0.0;
  double longitude = 0.0;
  const EPlainShape plain = PlainShape(text);
  if (plain != EPlainShape::None)
  {
    Scratch.assign(text);
    if (plain == EPlainShape::Decimal)
      ReadDecimalForm(Scratch, latitude, longitude);
    else
      ReadDmsForm(Scratch, latitude, longitude);
    location.SetPosition(latitude, longitude);
    if (location.IsValid())
      return plain == EPlainShape::Decimal ? EPastedForm::Decimal : EPastedForm::Dms;
  }

  CTokens tokens;
  if (!Tokenise(text, tokens) || tokens.NumberCount == 0)
    return RefuseShape(error, "not a location");

  EPastedForm form = EPastedForm::None;

  if (tokens.LetterCount == 0)
  {
    // Two signed numbers, latitude first: no order is ever guessed.
    for (int i = 0; i < tokens.NumberCount; ++i)
      if (tokens.Numbers[i].Mark > 1)
        return RefuseShape(error, "not a location: minutes and seconds need hemisphere letters");
    if (tokens.NumberCount != 2 || (tokens.Separators > 0 && tokens.SeparatorNumbersBefore != 1))
      return RefuseShape(error, "not a location");
    const CNumber& first = tokens.Numbers[0];
    const CNumber& second = tokens.Numbers[1];
    if (first.Whole > static_cast<std::int32_t>(MaxLatitudeDeg))
      return Refuse(error, LatitudeOutOfRange);
    if (second.Whole > static_cast<std::int32_t>(MaxLongitudeDeg))
      return Refuse(error, LongitudeOutOfRange);
    Scratch.clear();
    if (first.Sign < 0)
      Scratch += '-';
    Scratch += first.Text();
    Scratch += " N ";
    if (second.Sign < 0)
      Scratch += '-';
    Scratch += second.Text();
    Scratch += " E";
    ReadDecimalForm(Scratch, latitude, longitude);
    form = EPastedForm::SignedDecimal;
  }
  else
  {
    if (tokens.LetterCount == 1)
      return RefuseShape(error, "not a location: give a hemisphere letter to both latitude and "
                                "longitude, or to neither");
    int latitudeLetters = 0;
    for (int i = 0; i < tokens.LetterCount; ++i)
      latitudeLetters += IsLatitudeLetter(tokens.Letters[i]);
    if (latitudeLetters >= 2)
      return Refuse(error, "two latitude letters (N/S): one letter for latitude, one for longitude");
    if (tokens.LetterCount - latitudeLetters >= 2)
      return Refuse(error, "two longitude letters (E/W): one letter for latitude, one for longitude");

    // Letters all before their numbers ("N 51 30.443 W 0 7.652") or all
    // after; each number's place in its angle decides what it may be.
    const int firstGroup = tokens.LetterFirst ? 1 : 0;
    CAngle angles[2];
    for (int i = 0; i < tokens.NumberCount; ++i)
    {
      const CNumber& number = tokens.Numbers[i];
      const int index = number.LettersBefore - firstGroup;
      if (index < 0 || index > 1)
        return RefuseShape(error, "not a location: hemisphere letters go all before or all after "
                                  "their numbers");
      CAngle& angle = angles[index];
      const int k = angle.Count++;
      if (k == 0)
        angle.Parts = &number;
      else if (k == PartsPerAngle)
        return RefuseShape(error, "not a location");
      else
      {
        if (angle.Parts[k - 1].Fraction)
          return Refuse(error, "only the last number of an angle may have a fraction");
        if (number.Sign != 0)
          return Refuse(error, "a sign belongs to the degrees only");
        if (number.Whole >= (k == 1 ? MinutesPerDegree : SecondsPerMinute))
          return Refuse(error, k == 1 ? "minutes must be below 60" : "seconds must be below 60");
      }
      if (number.Mark != NoMark && number.Mark != k + 1)
        return Refuse(error, "the marks ° ' \" go after degrees, minutes and seconds in that order");
    }
    if (angles[0].Count == 0 || angles[1].Count == 0)
      return RefuseShape(error, "not a location");
    if (tokens.Separators > 0 &&
        (tokens.SeparatorLettersBefore != 1 || tokens.SeparatorNumbersBefore != angles[0].Count))
      return RefuseShape(error, "not a location: a comma goes between latitude and longitude");
    angles[0].Letter = tokens.Letters[0];
    angles[1].Letter = tokens.Letters[1];
    // The letters tell which angle is which, so either may come first.
    if (!IsLatitudeLetter(angles[0].Letter))
    {
      std::swap(angles[0], angles[1]);
      tokens.Plain = false;
    }
    const CAngle& lat = angles[0];
    const CAngle& lon = angles[1];
    for (const CAngle* angle : {&lat, &lon})
    {
      const std::string_view reason = SignAndLetter(*angle);
      if (!reason.empty())
        return Refuse(error, reason);
    }
    if (lat.Parts[0].Whole > static_cast<std::int32_t>(MaxLatitudeDeg))
      return Refuse(error, LatitudeOutOfRange);
    if (lon.Parts[0].Whole > static_cast<std::int32_t>(MaxLongitudeDeg))
      return Refuse(error, LongitudeOutOfRange);
    if ((lat.Count == 1) != (lon.Count == 1))
      return Refuse(error, "latitude and longitude are written in different forms");

    // The plain readers take a plain text as it is; any other is rewritten.
    const bool plainCounts = lat.Count == lon.Count && (lat.Count == 1 || lat.Count == PartsPerAngle);
    if (plainCounts && tokens.Plain)
      Scratch.assign(text);
    else if (plainCounts)
    {
      Scratch.clear();
      AppendAngle(Scratch, lat);
      AppendAngle(Scratch, lon);
    }
    if (lat.Count == 1)
    {
      ReadDecimalForm(Scratch, latitude, longitude);
      form = EPastedForm::Decimal;
    }
    else if (plainCounts)
    {
      ReadDmsForm(Scratch, latitude, longitude);
      form = EPastedForm::Dms;
    }
    else
    {
      // Decimal minutes have no plain text of their own; the sum is the one
      // the degrees-minutes-seconds reading makes.
      latitude = AngleValue(lat);
      longitude = AngleValue(lon);
      form = (lat.Count == PartsPerAngle || lon.Count == PartsPerAngle) ? EPastedForm::Dms
                                                                        : EPastedForm::DegreesMinutes;
    }
  }

  location.SetPosition(latitude, longitude);
  if (!location.IsValid())
    return Refuse(error, RangeReason(latitude));
  return form;
}
