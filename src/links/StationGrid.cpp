#include "links/StationGrid.h"

namespace
{
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
} // namespace

std::string NormalGrid(std::string_view grid)
{
  if (grid.size() != 4 && grid.size() != 6 && grid.size() != 8)
    return {};
  std::string out;
  for (std::size_t i = 0; i < grid.size(); ++i)
  {
    const char c = Upper(grid[i]);
    // Field letters A..R, square digits, subsquare letters A..X, digits again.
    const bool ok = i < 2 ? (c >= 'A' && c <= 'R')
                    : (i / 2) % 2 == 1 ? (c >= '0' && c <= '9')
                                       : (c >= 'A' && c <= 'X');
    if (!ok)
      return {};
    out += c;
  }
  return out;
}

std::string NormalCallSign(std::string_view call)
{
  if (call.empty() || call.size() > CallSignMaxChars)
    return {};
  std::string out;
  for (char c : call)
  {
    c = Upper(c);
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'))
      return {};
    out += c;
  }
  return out;
}
