// CTextScan: reads numbers and letters from a text the way the C library's
// formatted input does ("%lf", "%f", "%d", " %c"), always with "." as the
// decimal point and never through the process locale. Each Read returns false
// when the item cannot be read; the scan position is then unspecified, as in
// the C library, and the caller stops reading.
#pragma once

#include <locale.h>
#include <string>
#include <string_view>

// The text without the blanks and tabs around it.
inline std::string_view TrimAsciiBlanks(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

class CTextScan
{
public:
  explicit CTextScan(std::string_view text) : Text(text) {}

  void SkipSpace();
  bool AtEnd() const { return Pos >= Text.size(); }
  std::string_view Rest() const { return Text.substr(Pos); }

  // "%lf": sign, digits, optional "." and fraction, optional exponent; an
  // "E" right after the number is used up even without exponent digits.
  // Also "INF", "INFINITY", "NAN" and hexadecimal forms, as the C library.
  bool ReadDouble(double& value);
  // "%f": the same number held in single precision.
  bool ReadFloat(float& value);
  // " %c": the next character that is not white space.
  bool ReadChar(char& c);
  // Sign, digits and an optional "." with fraction, no exponent: a whole
  // number that may carry a fraction. Reports whether a "." was present and
  // whether a minus sign was written (so "-0.5" and "-0" are seen as negative).
  bool ReadWholeOrFraction(double& value, bool& hasFraction, bool& negative);

private:
  // Finds the extent of a "%lf" number from Pos; false when none starts here.
  bool NumberToken(size_t& begin, size_t& end, bool& special) const;
  template <typename T>
  bool ReadNumber(T& value);

  std::string_view Text;
  size_t Pos = 0;
};

// True for the characters the C library counts as white space in the
// classic locale: blank, tab, line feed, vertical tab, form feed, return.
inline bool IsScanSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsScanDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale, made once, for the C library's own conversions (strtod_l),
// so they never follow a locale a toolkit has set for the process.
locale_t ClassicLocale();

// Upper-cases the ASCII letters of a text in place; other bytes stay as they are.
void UpperCaseInPlace(std::string& text);
