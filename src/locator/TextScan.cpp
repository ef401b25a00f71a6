/*
 * Reads numbers and single characters from a string_view through a cursor, Pos, and each Read
 * first moves Pos past white space. For a number, NumberToken finds how far the token reaches
 * without converting it, and ParseToken then converts it. Plain decimal forms go through
 * std::from_chars. Infinity, NaN, hexadecimal and out-of-range tokens go through strtod_l or
 * strtof_l in the "C" locale that ClassicLocale builds once. Pos moves past a number only when a
 * token is found, and ReadWholeOrFraction scans and converts its own narrower form.
 */
#include "locator/TextScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace
{
bool IsHexDigit(char c)
{
  return IsScanDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// ASCII only, so name matching never depends on the process locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text's side is lowered, so word must be written in lower case; "INFINITY" matches "inf".
bool StartsWithNoCase(std::string_view text, std::string_view word)
{
  if (text.size() < word.size())
    return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[i]) != word[i])
      return false;
  return true;
}

// The rare forms (INF, NAN, hexadecimal, out of range) go through the C
// library itself so they come out exactly as it reads them.
template <typename T>
T LibraryParse(std::string_view token)
{
  // strtod_l needs a terminated string, which a string_view slice does not give.
  const std::string copy(token);
  if constexpr (std::is_same_v<T, float>)
    return strtof_l(copy.c_str(), nullptr, ClassicLocale());
  else
    return strtod_l(copy.c_str(), nullptr, ClassicLocale());
}

template <typename T>
T ParseToken(std::string_view token, bool special)
{
  if (special)
    return LibraryParse<T>(token);
  // std::from_chars takes no leading '+', so the sign is cut off here and applied by negation
  // afterwards.
  const bool negative = token.front() == '-';
  const size_t start = (token.front() == '-' || token.front() == '+') ? 1 : 0;
  T value{};
  // A trailing "E" or "E+" without digits stops from_chars, which is what we want.
  auto res = std::from_chars(token.data() + start, token.data() + token.size(), value);
  // On result_out_of_range from_chars leaves value untouched, so the C library supplies its own
  // overflow or underflow result.
  if (res.ec == std::errc::result_out_of_range)
    return LibraryParse<T>(token);
  return negative ? -value : value;
}
} // namespace

locale_t ClassicLocale()
{
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

void CTextScan::SkipSpace()
{
  while (Pos < Text.size() && IsScanSpace(Text[Pos]))
    ++Pos;
}

bool CTextScan::NumberToken(size_t& begin, size_t& end, bool& special) const
{
  const std::string_view t = Text;
  size_t p = Pos;
  begin = p;
  special = false;
  if (p < t.size() && (t[p] == '+' || t[p] == '-'))
    ++p;
  const std::string_view rest = t.substr(p);
  // A "nan(" with no closing ')' is taken as plain "nan"; "-Infinity" gives end = 1 + 8 = 9.
  if (StartsWithNoCase(rest, "inf") || StartsWithNoCase(rest, "nan"))
  {
    special = true;
    size_t len = 3;
    if (StartsWithNoCase(rest, "infinity"))
      len = 8;
    else if (StartsWithNoCase(rest, "nan(") )
    {
      const size_t close = rest.find(')');
      if (close != std::string_view::npos)
        len = close + 1;
    }
    end = p + len;
    return true;
  }
  // Hexadecimal needs a hex digit after "0x", or a "." and one; otherwise "0xg" falls through to
  // the decimal path, which reads just the "0".
  if (rest.size() >= 3 && rest[0] == '0' && Lower(rest[1]) == 'x' &&
      (IsHexDigit(rest[2]) || (rest[2] == '.' && rest.size() > 3 && IsHexDigit(rest[3]))))
  {
    special = true;
    p += 2;
    while (p < t.size() && IsHexDigit(t[p]))
      ++p;
    if (p < t.size() && t[p] == '.')
      for (++p; p < t.size() && IsHexDigit(t[p]);)
        ++p;
    if (p < t.size() && Lower(t[p]) == 'p')
    {
      ++p;
      if (p < t.size() && (t[p] == '+' || t[p] == '-'))
        ++p;
      while (p < t.size() && IsScanDigit(t[p]))
        ++p;
    }
    end = p;
    return true;
  }
  // digits counts both sides of the '.', so ".5" and "5." are numbers but a lone "." is not.
  size_t digits = 0;
  while (p < t.size() && IsScanDigit(t[p]))
    ++p, ++digits;
  if (p < t.size() && t[p] == '.')
    for (++p; p < t.size() && IsScanDigit(t[p]); ++p)
      ++digits;
  if (digits == 0)
    return false;
  if (p < t.size() && Lower(t[p]) == 'e')
  {
    ++p;
    if (p < t.size() && (t[p] == '+' || t[p] == '-'))
      ++p;
    while (p < t.size() && IsScanDigit(t[p]))
      ++p;
  }
  end = p;
  return true;
}

template <typename T>
bool CTextScan::ReadNumber(T& value)
{
  SkipSpace();
  size_t begin = 0, end = 0;
  bool special = false;
  if (!NumberToken(begin, end, special))
    return false;
  value = ParseToken<T>(Text.substr(begin, end - begin), special);
  Pos = end;
  return true;
}

bool CTextScan::ReadDouble(double& value)
{
  return ReadNumber(value);
}

bool CTextScan::ReadFloat(float& value)
{
  return ReadNumber(value);
}

bool CTextScan::ReadChar(char& c)
{
  SkipSpace();
  if (AtEnd())
    return false;
  c = Text[Pos++];
  return true;
}

bool CTextScan::ReadWholeOrFraction(double& value, bool& hasFraction, bool& negative)
{
  SkipSpace();
  size_t p = Pos;
  negative = false;
  if (p < Text.size() && (Text[p] == '+' || Text[p] == '-'))
    negative = Text[p++] == '-';
  const size_t first = p;
  size_t digits = 0;
  while (p < Text.size() && IsScanDigit(Text[p]))
    ++p, ++digits;
  // True even with no fraction digits: "5." reads as 5 with hasFraction set.
  hasFraction = p < Text.size() && Text[p] == '.';
  if (hasFraction)
    for (++p; p < Text.size() && IsScanDigit(Text[p]); ++p)
      ++digits;
  if (digits == 0)
    return false;
  double magnitude = 0.0;
  // Only the unsigned digits are converted and the sign is applied after, so "-0" yields negative
  // zero and reports negative.
  auto res = std::from_chars(Text.data() + first, Text.data() + p, magnitude);
  if (res.ec == std::errc::result_out_of_range)
    magnitude = std::numeric_limits<double>::infinity();
  value = negative ? -magnitude : magnitude;
  Pos = p;
  return true;
}

void UpperCaseInPlace(std::string& text)
{
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
}
