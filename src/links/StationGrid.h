// A station as another program names it: a call sign and a Maidenhead grid
// of 4, 6 or 8 characters, letters in either case. Checked before anything
// is shown, so a message can only ever name a place, never inject text.
#pragma once

#include <string>
#include <string_view>

// Longest call sign accepted, characters ("VP2E/K1ABC/P" fits).
inline constexpr std::size_t CallSignMaxChars = 16;

// The grid in capitals when it is a 4-, 6- or 8-character locator, else empty.
std::string NormalGrid(std::string_view grid);
// Letters, digits and "/", 1..CallSignMaxChars, in capitals; else empty.
std::string NormalCallSign(std::string_view call);
