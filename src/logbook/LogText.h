// Small text rules the log readers share: names that match in any ASCII
// case, and a piece of a hostile file quoted safely for a message (at most
// a few dozen bytes, anything unprintable as '?').
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

inline char AsciiUpper(char c)
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameAsciiName(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

inline constexpr std::size_t QuotedMaxBytes = 40;

inline std::string QuotedForMessage(std::string_view text)
{
  std::string quoted = "\"";
  for (char c : text.substr(0, QuotedMaxBytes))
    quoted += c >= ' ' && c < 0x7F ? c : '?';
  return quoted + (text.size() > QuotedMaxBytes ? "...\"" : "\"");
}
