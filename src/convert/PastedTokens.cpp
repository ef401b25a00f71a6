#include "convert/PastedTokens.h"

#include <array>
#include <cstddef>

namespace
{
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int32_t DecimalBase = 10;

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
bool IsHemisphere(char c) { return ClassOf(c) == ClassHemisphere; }

// Reads the digits, "." and fraction at p (a digit or a "."), sign and
// letters aside; null for a "." with no digit on either side.
const char* ScanNumber(const char* p, const char* const end, CPastedNumber& number)
{
  const char* const begin = p;
  std::int32_t whole = 0;
  for (; p < end && IsDigit(*p); ++p)
    whole = whole < PastedWholeCap ? whole * DecimalBase + (*p - '0') : PastedWholeCap;
  const bool wholeDigits = p != begin;
  bool fraction = false;
  if (p < end && *p == '.')
  {
    fraction = true;
    const char* const fractionBegin = ++p;
    while (p < end && IsDigit(*p))
      ++p;
    if (!wholeDigits && p == fractionBegin)
      return nullptr;
  }
  number.Begin = begin;
  number.Length = static_cast<std::uint32_t>(p - begin);
  number.Whole = whole;
  number.Mark = MarkNone;
  number.Fraction = fraction;
  return p;
}
} // namespace

bool TokeniseCoordinates(std::string_view text, CPastedTokens& tokens)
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
      if (previous == EPrevious::Number || tokens.NumberCount == MaxPastedNumbers)
        return false;
      CPastedNumber& number = tokens.Numbers[tokens.NumberCount++];
      p = ScanNumber(p, end, number);
      if (p == nullptr)
        return false;
      number.Sign = sign;
      number.LettersBefore = static_cast<std::uint8_t>(tokens.LetterCount);
      sign = 0;
      previous = EPrevious::Number;
      continue;
    }
    case ClassHemisphere:
      // A word ("North", "EXTRA") is not a hemisphere letter.
      if (previous == EPrevious::Sign || tokens.LetterCount == MaxPastedLetters ||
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
      EPastedMark mark = symbol == ESymbol::DegreeMark    ? MarkDegrees
                         : symbol == ESymbol::MinuteMark ? MarkMinutes
                                                         : MarkSeconds;
      // Two primes or apostrophes make a seconds mark.
      if (symbol == ESymbol::MinuteMark && pos + length < text.size())
      {
        std::size_t nextLength = 1;
        if (SymbolAt(text, pos + length, nextLength) == ESymbol::MinuteMark)
        {
          mark = MarkSeconds;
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

EPlainShape PlainCoordinateShape(std::string_view text)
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

