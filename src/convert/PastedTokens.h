// The scanning half of the pasted-location reader (PastedLocation.h): what a
// coordinate text is made of, not what it means. TokeniseCoordinates splits
// a text into numbers (each with its sign and mark), hemisphere letters and at
// most one separator, taking the UTF-8 signs people paste (no-break and thin
// spaces, the minus sign, degree signs and their look-alikes, primes and curly
// quotes); PlainCoordinateShape tells the window's own plain forms in one
// tight pass. Both read bytes: any byte string is safe, and a byte that is no
// known sign (an invalid or overlong UTF-8 sequence among them) makes the
// text fail. Failure is a value (false, EPlainShape::None); nothing throws.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

inline constexpr int MaxPastedNumbers = 6; // two angles of degrees, minutes, seconds
inline constexpr int MaxPastedLetters = 4; // enough to tell which kind is doubled
inline constexpr int PartsPerAngle = 3;    // degrees, minutes, seconds
// Whole parts beyond this are out of every range; reading stops growing them.
inline constexpr std::int32_t PastedWholeCap = 1000000;

// A number's mark, numbered by the part of an angle it belongs to.
enum EPastedMark : std::uint8_t
{
  MarkNone = 0,
  MarkDegrees = 1, // °
  MarkMinutes = 2, // '
  MarkSeconds = 3, // " or two of '
};

// Points into the text it was read from. Left uninitialised until the
// tokeniser fills it.
struct CPastedNumber
{
  const char* Begin; // digits and ".", no sign
  std::uint32_t Length;
  std::int32_t Whole; // the part before ".", capped at PastedWholeCap
  std::int8_t Sign;   // -1, 0 (none written) or +1
  std::uint8_t Mark;  // EPastedMark
  bool Fraction;
  std::uint8_t LettersBefore; // hemisphere letters seen before it

  std::string_view Text() const { return {Begin, Length}; }
  double Value() const
  {
    double value = 0.0;
    std::from_chars(Begin, Begin + Length, value);
    return value;
  }
};

struct CPastedTokens
{
  CPastedNumber Numbers[MaxPastedNumbers];
  int NumberCount = 0;
  char Letters[MaxPastedLetters] = {}; // upper case, in text order
  int LetterCount = 0;
  bool LetterFirst = false; // a letter came before any number
  int Separators = 0;       // "," or ";": at most one
  int SeparatorNumbersBefore = 0;
  int SeparatorLettersBefore = 0;
  // Already in the form the plain readers take: ASCII blanks, no signs,
  // marks or separators, a blank before each letter, letters after.
  bool Plain = true;
};

// False for a text that is not only numbers, signs, marks, blanks, single
// hemisphere letters (N, S, E, W, any case, not inside a word) and one
// separator; also for two numbers with nothing between ("51.5.3", "1.5-2"),
// a sign not followed by a number, a mark with no number before it, more
// than MaxPastedNumbers numbers or MaxPastedLetters letters. tokens must be
// fresh.
bool TokeniseCoordinates(std::string_view text, CPastedTokens& tokens);

// The window's own forms, as vorlane-cli also writes them ("51 30 26.0 N
// 1 15 0.0 W", "51.5 N 1.25 W"): unsigned numbers and ASCII blanks, a
// letter after each angle's numbers, minutes and seconds below 60, the same
// count of numbers on both angles, latitude first. text has no blanks around it. None for any other
// text, faulty or not: it then goes the general road, which reads a plain
// text in the same way.
enum class EPlainShape
{
  None,
  Decimal,
  Dms,
};
EPlainShape PlainCoordinateShape(std::string_view text);
